// Saving the settings to a backup file and reading one back. The file
// dialogs belong to the back end; the page checks a file in full before it
// offers to restore it, and words every outcome itself.
import { openReviewBackupDialog } from './review-backup-dialog.js';

const MESSAGES = {
  saved: 'Backup file saved.',
  saveCancelled: 'Backup canceled or unavailable.',
  saveFailed: 'Unable to save a backup.',
  tooLarge: 'Cannot open this file. Choose a settings backup smaller than 1 MB.',
  notBackup: 'Cannot open this file. It is not a settings backup. Nothing changed.',
  openFailed: 'Cannot open this file. Nothing changed.',
  needsHistory: 'This backup holds history from an older version. Import it in Fasting tracker. Nothing changed.',
};

// What read_backup's refusal says about the file: "too-large" past the
// limit, "invalid-data" for bytes that are not text. Any other refusal, such
// as "failed" for a file that is gone or could not be read, names no reason.
const OPEN_REFUSALS = new Map([
  ['too-large', MESSAGES.tooLarge],
  ['invalid-data', MESSAGES.notBackup],
]);

/** @param {unknown} reason */
const openRefusalText = (reason) => (typeof reason === 'string' && OPEN_REFUSALS.get(reason)) || MESSAGES.openFailed;

/**
 * The refusal of a backup file, its reason code in words ("too-large" reads "too large").
 * @param {unknown} reason
 */
export const refusalText = (reason) => `Cannot restore this file: ${String(reason).replaceAll('-', ' ')}. Nothing changed.`;

/** @param {Omit<import('../types.js').SettingsView, 'drafts'>} view */
export async function saveBackup({ store, adapter, showMessage }) {
  // Defaults standing in for unreadable data would overwrite a good backup
  // with nothing of the person's.
  if (store.standIn !== '') {
    showMessage(`${MESSAGES.saveFailed} ${store.standIn}`);
    return;
  }
  let saved;
  try {
    saved = await adapter.saveFile(JSON.stringify(store.export(), null, 2));
  } catch {
    showMessage(MESSAGES.saveFailed);
    return;
  }
  if (saved === true) showMessage(MESSAGES.saved);
  else if (saved === false) showMessage(MESSAGES.saveCancelled);
  else showMessage(MESSAGES.saveFailed);
}

/** @param {Omit<import('../types.js').SettingsView, 'drafts'>} view */
export async function restoreBackup(view) {
  const { store, adapter, showMessage } = view;
  let text;
  try {
    text = await adapter.readFile();
  } catch (reason) {
    showMessage(openRefusalText(reason));
    return;
  }
  if (text === null) return;
  if (typeof text !== 'string') {
    showMessage(MESSAGES.openFailed);
    return;
  }
  const preview = store.previewImport(text);
  if (!preview.ok) {
    showMessage(refusalText(preview.reason));
    return;
  }
  // The desktop page keeps no session history to restore into.
  if (preview.value.kind === 'settings-and-history') {
    showMessage(MESSAGES.needsHistory);
    return;
  }
  openReviewBackupDialog(preview.value, view);
}
