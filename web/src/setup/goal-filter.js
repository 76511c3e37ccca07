// The optional filter of the presets by health goals: a collapsed list of
// check boxes, one per goal of the catalog, in the catalog's order.
import { element, field, input, paragraph } from '../dom/index.js';

const TEXTS = {
  summary: 'Filter by goals (optional)',
  note: 'Explore selected studies, including mixed results and no clear benefit. '
    + 'A match means the topic was studied. Your selections are not saved.',
  legend: 'Topics to explore',
};

/**
 * @param {Record<string, string>} goals goal key to label
 * @param {(goal: string, checked: boolean) => void} onToggle
 */
export function goalFilter(goals, onToggle) {
  const details = element('details', 'goal-filter');
  const summary = element('summary', '', TEXTS.summary);
  const fields = element('fieldset', 'goal-fields');
  fields.append(element('legend', '', TEXTS.legend));
  /** @type {HTMLInputElement[]} */
  const boxes = [];
  for (const [goal, label] of Object.entries(goals)) {
    const box = /** @type {HTMLInputElement} */ (input('checkbox'));
    box.value = goal;
    box.addEventListener('change', () => onToggle(goal, box.checked));
    boxes.push(box);
    fields.append(field(label, box));
  }
  details.append(summary, paragraph(TEXTS.note, 'small muted'), fields);

  return {
    element: details,
    summary,
    /**
     * The summary counts the selected goals, if any.
     * @param {number} count
     */
    showCount(count) {
      summary.textContent = count > 0 ? `Filter by goals (${count} selected)` : TEXTS.summary;
    },
    untickAll() {
      for (const box of boxes) box.checked = false;
    },
  };
}
