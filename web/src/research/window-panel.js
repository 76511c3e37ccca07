// The research panel of the schedule setup: what selected studies found for
// the window on screen, narrowed to the user's topics when some are chosen.
import { element, paragraph } from '../dom/index.js';
import { appendCitedFinding, publicationLink } from './publication-link.js';
import { catalogQueries } from './queries.js';
import { sourcesDetails } from './sources-details.js';

const TEXTS = {
  label: 'Research for this window',
  heading: 'What research found',
  matched: 'Findings for your topics. A match does not guarantee a benefit.',
  unmatched: 'No findings for these topics and this window in our catalog.',
  closing: 'Results do not predict your outcome or show that this app improves health. '
    + 'Changes in blood markers do not prove long-term benefits.',
};

/**
 * "Custom window", or "8-hour eating window · 16:8" for a preset.
 * @param {string} windowId
 */
function windowName(windowId) {
  if (windowId === 'custom') return 'Custom window';
  return `${windowId.split(':')[1]}-hour eating window · ${windowId}`;
}

/**
 * @param {(sourceKey: string) => Promise<void>} open
 * @param {import('./queries.js').Research} research
 * @returns {{element: HTMLElement, heading: HTMLElement,
 *   update: (windowId: string | null, goals?: string[] | null) => void}}
 */
export function windowResearchPanel(open, { catalog, resultLabels }) {
  const queries = catalogQueries(catalog);
  const panel = element('section', 'research-panel');
  panel.setAttribute('aria-label', TEXTS.label);
  panel.hidden = true;
  const heading = element('h3', '', TEXTS.heading);
  heading.tabIndex = -1;

  /**
   * @param {import('./queries.js').ListedFinding[]} findings
   * @param {string[]} sourceList
   */
  function findingList(findings, sourceList) {
    const list = element('ul', 'research-findings');
    for (const finding of findings) {
      const item = element('li');
      const label = resultLabels[finding.result];
      list.append(appendCitedFinding(item, { ...finding, label }, sourceList, open, catalog));
    }
    return list;
  }

  /**
   * @param {string} windowId
   * @param {string[] | null} goals
   */
  function draw(windowId, goals) {
    const entry = catalog.windows[windowId];
    const sourceList = [...queries.publicationsFor(windowId), catalog.general.source];
    const all = queries.findingsFor(windowId);
    const shown = goals ? queries.findingsFor(windowId, goals) : all.filter((f) => entry.overview.includes(f.id));
    const more = goals ? [] : all.filter((finding) => !entry.overview.includes(finding.id));

    /** @type {HTMLElement[]} */
    const nodes = [heading, paragraph(`${windowName(windowId)} — ${entry.intro}`, 'research-intro')];
    if (goals) nodes.push(paragraph(shown.length > 0 ? TEXTS.matched : TEXTS.unmatched, 'small'));
    if (shown.length > 0) nodes.push(findingList(shown, sourceList));
    if (more.length > 0) {
      const details = element('details', 'research-more');
      details.append(element('summary', '', `More findings for this window (${more.length})`), findingList(more, sourceList));
      nodes.push(details);
    }
    const general = paragraph(`${catalog.general.text} `, 'small');
    const generalLink = publicationLink(catalog.general.source, `[${sourceList.length}]`, open, catalog);
    generalLink.title = `Source section: ${catalog.general.locator}`;
    general.append(generalLink);
    nodes.push(
      paragraph(entry.limits, 'small research-limits'),
      general,
      sourcesDetails(sourceList, open, catalog),
      paragraph(TEXTS.closing, 'small muted'),
    );
    panel.replaceChildren(...nodes);
  }

  /** @type {string | undefined} */
  let drawn;
  /**
   * @param {string | null} windowId
   * @param {string[] | null} [goals]
   */
  function update(windowId, goals = null) {
    // An empty selection reads the same as none.
    const selected = goals && goals.length > 0 ? [...goals] : null;
    const key = JSON.stringify([windowId ?? null, selected]);
    if (key === drawn) return;
    drawn = key;
    if (windowId === null || windowId === undefined) {
      panel.hidden = true;
      return;
    }
    draw(windowId, selected);
    panel.hidden = false;
  }

  return { element: panel, heading, update };
}
