// "Backup and recovery": choosing, previewing and restoring an encrypted
// backup, saving one, importing a legacy history, changing the passphrase,
// and, while locked, deleting the log for a user who lost the passphrase.
import { button, element, field, input, paragraph } from '../dom/index.js';
import { formError, onSubmit, passphraseForm, submitButton } from './passphrase-form.js';
import { FORGET_CONFIRMATION } from './tracker-texts.js';

/** @param {import('./tracker-model.js').TrackerModel} model */
function forgetForm(model) {
  const details = element('details');
  const form = element('form');
  const confirmation = input('text');
  confirmation.required = true;
  confirmation.autocomplete = 'off';
  confirmation.spellcheck = false;
  const error = formError();
  form.append(
    paragraph(`Your passphrase cannot be recovered. Start over by permanently deleting your local logs. Clock settings and exported backups are kept. Type ${FORGET_CONFIRMATION} to confirm.`),
    field('Deletion confirmation', confirmation),
    error,
    submitButton('Delete locked logs and turn logging off', 'button danger'),
  );
  onSubmit(form, async () => {
    if (confirmation.value !== FORGET_CONFIRMATION) {
      error.textContent = `Type ${FORGET_CONFIRMATION} exactly.`;
      return;
    }
    const typed = confirmation.value;
    error.textContent = '';
    confirmation.value = '';
    await model.forget(typed);
  });
  details.append(element('summary', '', 'Forgot your passphrase?'), form);
  return details;
}

/**
 * "Replaces your tracker with 3 entries and 2 earlier recordings. Skips 1 expired record. Clock settings are kept."
 * @param {import('../types.js').RestorePreview} preview
 */
export function previewText({ entries, sessions, expired }) {
  const recordings = sessions === 0 ? '' : ` and ${sessions} earlier recordings`;
  // Nothing skipped is nothing to say.
  const skipped = expired === 0 ? '' : ` Skips ${expired} expired ${expired === 1 ? 'record' : 'records'}.`;
  return `Replaces your tracker with ${entries} ${entries === 1 ? 'entry' : 'entries'}${recordings}.${skipped} Clock settings are kept.`;
}

/**
 * @param {import('./tracker-model.js').TrackerModel} model
 * @param {import('../types.js').UnlockedSnapshot} snapshot
 */
function restoreParts(model, snapshot) {
  if (snapshot.preview) {
    // The dialog brings the question into view and focuses it once it appears.
    const question = element('h3', 'restore-question', 'Replace local logs?');
    question.tabIndex = -1;
    return [
      question,
      paragraph(previewText(snapshot.preview)),
      button('Replace local logs from backup', () => model.restore(), 'button danger'),
    ];
  }
  return [passphraseForm('Preview encrypted backup', 'Backup passphrase', {}, (secret) => model.previewRestore(secret))];
}

/**
 * @param {import('./tracker-model.js').TrackerModel} model
 * @param {import('../types.js').TrackerSnapshot} snapshot the model's snapshot (not null)
 */
export function backupSection(model, snapshot) {
  const details = element('details');
  details.append(
    element('summary', '', 'Backup and recovery'),
    paragraph('Tracker backups are encrypted and separate from settings backups. Keep the backup passphrase safe; it cannot be recovered. Deleting logs does not delete backup files.'),
  );
  if (model.filesAvailable) details.append(button('Choose encrypted backup', () => model.chooseBackup(), 'button secondary choose-backup'));
  if (model.migrationAvailable) {
    details.append(
      paragraph('Import history from an older version. Preview before replacing your logs; settings stay the same. The original file and old app data are kept until you delete them.'),
      passphraseForm('Choose legacy history file', 'Temporary backup passphrase', { repeat: true }, (secret) => model.convertLegacy(secret)),
    );
  }
  const chosen = model.backupFile !== null;
  if (chosen) {
    details.open = true;
    details.append(
      paragraph('An encrypted backup is selected.'),
      button('Cancel backup restore', () => model.clearBackup(), 'button secondary'),
    );
  }
  if (snapshot.state === 'unlocked') {
    details.append(passphraseForm('Change passphrase', 'New passphrase', { repeat: true, current: true },
      (secret, current) => model.changeSecret(current, secret)));
    if (model.filesAvailable) {
      details.append(passphraseForm('Save encrypted backup', 'Backup passphrase', { repeat: true }, (secret) => model.exportBackup(secret)));
    }
    if (chosen) details.append(...restoreParts(model, snapshot));
  }
  if (snapshot.state === 'locked') details.append(forgetForm(model));
  return details;
}
