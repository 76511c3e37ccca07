// The research catalog the setup dialog's panels read. The JSON file is the
// only copy: the back end embeds the same bytes to resolve publication links,
// so content is edited there and nowhere else.
import catalog from './research-catalog.json' with { type: 'json' };

/**
 * @template T
 * @param {T} value
 * @returns {Readonly<T>}
 */
function deepFreeze(value) {
  if (value !== null && typeof value === 'object' && !Object.isFrozen(value)) {
    for (const member of Object.values(value)) deepFreeze(member);
    Object.freeze(value);
  }
  return value;
}

// Frozen because every importer shares the one parsed object; a panel that
// changed it by mistake would change every later drawing.
export const researchCatalog = deepFreeze(catalog);

/** The label that opens every finding and topic, by result id. */
export const resultLabels = Object.freeze({
  'reported-improvement': 'Reported improvement',
  'no-clear-difference': 'No clear difference',
  mixed: 'Mixed findings',
  uncertain: 'Uncertain findings',
  unfavorable: 'Unfavorable finding',
});

/** Goal keys in the order of the goal check boxes. */
export const goalOrder = Object.freeze(Object.keys(researchCatalog.goals));

/** The check box label of a goal key. */
export const goalLabels = researchCatalog.goals;
