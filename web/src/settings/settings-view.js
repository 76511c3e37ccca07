// The settings view. The shell rebuilds it on every render, so it holds no
// state: it shows the store's and the adapter's current values, and its
// handlers read them again when they run.
import { element, paragraph } from '../dom/index.js';
import { dataSection } from './settings-data.js';
import { desktopSection } from './settings-desktop.js';
import { displaySection } from './settings-display.js';
import { remindersSection } from './settings-sound.js';

/**
 * @param {import('./store.js').SettingsStore} store
 * @param {import('../types.js').PlatformAdapter} adapter
 * @param {(text: string) => void} showMessage the shell's status line
 * @param {import('../types.js').Drafts} [drafts] what was typed but not saved, kept by
 *   the shell across rebuilds of this view
 * @returns {HTMLDivElement}
 */
export function settingsView(store, adapter, showMessage, drafts = new Map()) {
  const view = { store, adapter, showMessage, drafts };
  const root = element('div', 'settings-view');
  root.append(
    element('h1', '', 'Settings'),
    paragraph('Changes save automatically.'),
    displaySection(view),
    remindersSection(view),
    dataSection(view),
    desktopSection(view),
  );
  return root;
}
