// The collapsed panel on fasting alongside exercise and food: the same for
// every window, so it is drawn once.
import { element, paragraph } from '../dom/index.js';
import { appendCitedFinding } from './publication-link.js';
import { distinctSources } from './queries.js';
import { sourcesDetails } from './sources-details.js';

const TITLE = 'Fasting, exercise, and food';

/**
 * @param {(sourceKey: string) => Promise<void>} open
 * @param {import('./queries.js').Research} research
 * @returns {HTMLElement}
 */
export function exerciseAndFoodPanel(open, { catalog, resultLabels }) {
  const { intro, topics, limits } = catalog.exerciseAndFood;
  const sourceList = distinctSources(topics.flatMap((topic) => topic.references));

  const details = element('details');
  details.append(element('summary', '', TITLE), paragraph(intro, 'research-intro'));
  for (const topic of topics) {
    const section = element('section', 'research-topic');
    const finding = { label: resultLabels[topic.result], text: topic.text, references: topic.references };
    section.append(
      element('h3', '', topic.title),
      appendCitedFinding(element('p'), finding, sourceList, open, catalog),
      paragraph(`Limits: ${topic.limits}`, 'small muted'),
    );
    details.append(section);
  }
  details.append(paragraph(limits, 'small research-limits'), sourcesDetails(sourceList, open, catalog));

  const panel = element('section', 'research-panel research-context');
  panel.setAttribute('aria-label', TITLE);
  panel.append(details);
  return panel;
}
