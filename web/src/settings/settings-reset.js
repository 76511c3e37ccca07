// "Reset clock": deletes the stored settings after the tracker and the user
// agree. A tracker that still holds records, or cannot tell, blocks the reset.
import { confirmDialog } from '../dom/index.js';

const BLOCKED = 'Delete your logs in Fasting tracker before resetting. If the tracker is unavailable, reset stays blocked to protect your records.';

/** @param {import('../types.js').TrackerHandle} tracker */
async function trackerAllowsReset(tracker) {
  try {
    return (await tracker.prepareReset()) === true;
  } catch {
    return false;
  }
}

/** @param {Omit<import('../types.js').SettingsView, 'drafts'>} view */
export async function resetClock({ store, adapter, showMessage }) {
  const tracker = adapter.logging;
  if (tracker && !(await trackerAllowsReset(tracker))) {
    showMessage(BLOCKED);
    return;
  }
  const confirmed = await confirmDialog(
    'Reset this clock?',
    'Deletes your schedule and settings on this device. Keeps exported backups.',
    'Delete and reset',
  );
  if (!confirmed) return;
  adapter.audio.stop();
  adapter.resetReminders();
  // The store words success and failure; the views are rebuilt from the defaults.
  if (await store.forget()) store.changed();
}
