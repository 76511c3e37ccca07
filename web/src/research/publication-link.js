// A link to a publication. The page never navigates away from itself: a
// click or a middle click asks the back end to open the publication in the
// user's browser. When that fails, the DOI is shown beside the link so the
// user can look it up by hand.
import { doiResolver } from '../build-settings.js';
import { element } from '../dom/index.js';
import { expandHbA1c } from './queries.js';

const MIDDLE_BUTTON = 1;

/**
 * @param {string} sourceKey the catalog's key of the publication
 * @param {string} text the link text
 * @param {(sourceKey: string) => Promise<void>} open opens the publication in the browser
 * @param {import('./queries.js').ResearchCatalog} catalog
 * @returns {HTMLAnchorElement}
 */
export function publicationLink(sourceKey, text, open, catalog) {
  const source = catalog.sources[sourceKey];
  const link = /** @type {HTMLAnchorElement} */ (element('a', 'research-link', text));
  link.href = `${doiResolver()}/${source.doi}`;
  link.target = '_blank';
  link.rel = 'noopener noreferrer';
  link.setAttribute('referrerpolicy', 'no-referrer');
  link.setAttribute('aria-label', `${text}: ${source.title}. Opens in your browser.`);

  /** @type {HTMLElement | null} */
  let note = null;

  /** @param {MouseEvent} event */
  async function takeOver(event) {
    event.preventDefault();
    try {
      await open(sourceKey);
      note?.remove();
      note = null;
    } catch {
      // One note per link, however often opening fails.
      if (note?.isConnected) return;
      note = element('p', 'small error', `Could not open your browser. Publication DOI: ${source.doi}`);
      note.setAttribute('role', 'alert');
      link.after(note);
    }
  }

  link.addEventListener('click', takeOver);
  link.addEventListener('auxclick', (event) => {
    if (event.button === MIDDLE_BUTTON) takeOver(event);
  });
  return link;
}

/**
 * A finding's text after its bold result label, each reference a numbered
 * link "[n]" where n counts from 1 through the panel's own source list.
 * @param {HTMLElement} target receives the label, the text and the links
 * @param {{label: string, text: string, references: import('./queries.js').Reference[]}} finding
 * @param {string[]} sourceList the source keys the panel numbers by
 * @param {(sourceKey: string) => Promise<void>} open
 * @param {import('./queries.js').ResearchCatalog} catalog
 */
export function appendCitedFinding(target, { label, text, references }, sourceList, open, catalog) {
  target.append(element('strong', '', `${label}. `), expandHbA1c(text));
  for (const { source, locator } of references) {
    const link = publicationLink(source, `[${sourceList.indexOf(source) + 1}]`, open, catalog);
    link.title = `Source section: ${locator}`;
    target.append(' ', link);
  }
  return target;
}
