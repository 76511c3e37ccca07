// The "Display" section: appearance, time format and the way into the
// full-screen clock.
import { button, element, field, select } from '../dom/index.js';
import { settingsSection, storePreference, withId } from './settings-section.js';

/** @type {Array<[string, string]>} */
const THEMES = [['system', 'Match device'], ['light', 'Light'], ['dark', 'Dark']];
/** @type {Array<[string, string]>} */
const TIME_FORMATS = [['system', 'Match device'], ['12-hour', '12-hour'], ['24-hour', '24-hour']];

/**
 * @param {import('./store.js').SettingsStore} store
 * @param {string} id
 * @param {Array<[string, string]>} choices
 * @param {'theme' | 'timeFormat'} key
 */
function displaySelect(store, id, choices, key) {
  const control = withId(select(choices, store.preferences.display[key]), id);
  control.addEventListener('change', () => storePreference(store, 'display', { [key]: control.value }));
  return control;
}

/** @param {Pick<import('../types.js').SettingsView, 'store'>} view */
export function displaySection({ store }) {
  const section = settingsSection('Display', 'Uses your device’s time zone.');
  const fields = element('div', 'time-fields');
  fields.append(
    field('Appearance', displaySelect(store, 'theme', THEMES, 'theme')),
    field('Time format', displaySelect(store, 'format', TIME_FORMATS, 'timeFormat')),
  );
  // The shell switches to the clock and into full screen.
  const fullScreen = button('Full-screen clock', () => window.dispatchEvent(new window.Event('enter-clock-view')), 'button secondary');
  section.append(fields, fullScreen);
  return section;
}
