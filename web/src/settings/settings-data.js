// The "Your data" section: whether the settings are saved, a retry after a
// failed save, and the backup, tracker and reset tools behind a disclosure.
import { button, element, paragraph } from '../dom/index.js';
import { restoreBackup, saveBackup } from './settings-backup.js';
import { resetClock } from './settings-reset.js';
import { disclosure, settingsSection, withId } from './settings-section.js';

const SAVE_STATES = new Map([
  ['saved', '✓ Saved on this device'],
  ['failed', 'Could not save. Keep this page open and retry.'],
  ['protected', 'Saving unavailable. Existing data is unchanged.'],
  ['saving', 'Saving…'],
]);
// "session-only": nothing is stored until the first change.
const NOTHING_SAVED_YET = 'Changes save automatically.';

/**
 * The save-state line's text for a saving state of the store.
 * @param {string} saving
 */
export const saveStateText = (saving) => SAVE_STATES.get(saving) ?? NOTHING_SAVED_YET;

/** @param {import('../types.js').SettingsView} view */
function dataTools(view) {
  const tools = disclosure('Backup and reset', 'data-tools');
  tools.append(
    paragraph('Save a copy of your settings or move them to another device. These files are not encrypted; keep them private.', 'small muted'),
    withId(button('Save backup', () => saveBackup(view), 'button secondary'), 'save-backup'),
    // The review dialog gives the focus back to the rebuilt copy of this button.
    withId(button('Restore backup', () => restoreBackup(view), 'button secondary'), 'restore-backup'),
  );
  if (view.adapter.logging) {
    tools.append(
      paragraph('Manage tracker records in Fasting tracker. Delete them there before resetting the clock.'),
      button('Open Fasting tracker', () => view.adapter.logging?.open(), 'button secondary'),
    );
  }
  tools.append(withId(button('Reset clock', () => resetClock(view), 'text-button danger-text'), 'reset-clock'));
  return tools;
}

/** @param {import('../types.js').SettingsView} view */
export function dataSection(view) {
  const section = settingsSection('Your data', 'Stored on this device. No account or cloud sync.');
  const line = withId(element('p', 'status-line', saveStateText(view.store.saving)), 'save-state');
  // After a retry that saved, the focus moves to the line that says so.
  line.tabIndex = -1;
  line.dataset.replaces = 'retry-saving';
  section.append(line);
  if (view.store.saving === 'failed') section.append(withId(button('Retry saving', () => view.store.retry()), 'retry-saving'));
  section.append(dataTools(view));
  return section;
}
