// Building blocks the settings view's sections share, and the one way they
// store a preference: a store update that replaces a single group's member.
import { element, paragraph } from '../dom/index.js';

export { withId } from '../dom/index.js';

/**
 * A titled section of the view with its introduction.
 * @param {string} title
 * @param {string} intro
 * @returns {HTMLElement}
 */
export function settingsSection(title, intro) {
  const section = element('section', 'settings-section');
  section.append(element('h2', '', title), paragraph(intro));
  return section;
}

/**
 * A closed disclosure; the shell restores its open state by position.
 * @param {string} summary
 * @param {string} [className]
 * @returns {HTMLDetailsElement}
 */
export function disclosure(summary, className = '') {
  const details = element('details', className);
  details.append(element('summary', '', summary));
  return details;
}

/** @typedef {import('../types.js').Preferences} Preferences */

/**
 * Stores new values for members of one preference group ("display", "sound").
 * @param {{update: (change: (preferences: Preferences) => Preferences) => Promise<boolean>}} store
 * @param {'display' | 'sound'} group
 * @param {object} values
 * @returns {Promise<boolean>}
 */
export function storePreference(store, group, values) {
  return store.update((preferences) => ({ ...preferences, [group]: { ...preferences[group], ...values } }));
}
