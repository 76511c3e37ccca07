// The dialog that shows what a checked backup holds before it replaces the
// current settings.
import { button, createDialog, element, paragraph } from '../dom/index.js';
import { endsNextDay } from '../schedule/clock-times.js';

const REPLACES = 'Replaces your schedule, display, and sound settings'
  + '. Your desktop settings and tracker records stay the same.';
const RESTORED = 'Backup restored.';
const RESTORE_FAILED = 'Backup could not be restored. Check the saving status.';

/**
 * The backup's daily window in one line, such as
 * "Daily window: 20:00–08:00 next day. Running.".
 * @param {import('../types.js').Schedule | null} schedule
 */
export function backupWindowText(schedule) {
  if (!schedule) return 'No daily window in this backup.';
  const nextDay = endsNextDay(schedule) ? ' next day' : '';
  const state = schedule.enabled ? 'Running' : 'Paused';
  return `Daily window: ${schedule.eatingStart}–${schedule.eatingEnd}${nextDay}. ${state}.`;
}

/**
 * @param {import('../types.js').SettingsBackup} backup a backup that passed the page's checks
 * @param {Omit<import('../types.js').SettingsView, 'drafts'>} view
 */
export function openReviewBackupDialog(backup, { store, adapter, showMessage }) {
  const { dialog, close, show } = createDialog('Review backup');
  const replace = button('Replace with backup', async () => {
    // One restore per dialog, however often the button is pressed.
    replace.disabled = true;
    adapter.resetReminders();
    let restored;
    try {
      restored = await store.restore(backup);
    } catch {
      restored = false;
    }
    close();
    showMessage(restored === true ? RESTORED : RESTORE_FAILED);
  });
  const actions = element('div', 'actions');
  actions.append(button('Cancel', close, 'button secondary'), replace);
  dialog.append(paragraph(backupWindowText(backup.settings.schedule)), paragraph(REPLACES), actions);
  show();
}
