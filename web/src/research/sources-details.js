// The numbered list of a panel's publications, collapsed by default, with
// what each study looked at, what it found and where that is written.
import { element, paragraph } from '../dom/index.js';
import { publicationLink } from './publication-link.js';
import { expandHbA1c } from './queries.js';

/**
 * @param {string[]} sourceKeys in the order the panel numbers them
 * @param {(sourceKey: string) => Promise<void>} open
 * @param {import('./queries.js').ResearchCatalog} catalog
 * @returns {HTMLDetailsElement}
 */
export function sourcesDetails(sourceKeys, open, catalog) {
  const details = /** @type {HTMLDetailsElement} */ (element('details', 'research-sources'));
  details.append(element('summary', '', `Study details & publications (${sourceKeys.length})`));
  const list = element('ol', 'publication-list');
  for (const key of sourceKeys) {
    const source = catalog.sources[key];
    const item = element('li');
    item.append(
      paragraph(source.citation, 'source-citation'),
      publicationLink(key, source.title, open, catalog),
      paragraph(source.context, 'small'),
      paragraph(expandHbA1c(source.finding), 'small'),
      paragraph(`Limits: ${source.limitation}`, 'small muted'),
      paragraph(`See: ${source.verification.locator}.`, 'small muted'),
      paragraph(`Access: ${source.verification.access}.`, 'small muted'),
    );
    list.append(item);
  }
  details.append(list, paragraph(
    `Source check: ${catalog.reviewedOn}. Selected studies, not a systematic review. `
      + 'Summaries work offline. Publications need internet and may require a subscription.',
    'small muted',
  ));
  return details;
}
