// What the tracker says about the outcome of a request.

const ERROR_TEXTS = new Map([
  ['authentication', 'That passphrase did not unlock the logs. Nothing was replaced.'],
  ['conflict', 'Logs changed. Unlock to review them before trying again.'],
  ['invalid-data', 'Check the entry, time, and passphrase limits. Nothing was saved.'],
  ['protected-version', 'These logs need a newer app version. Nothing was replaced.'],
  ['unavailable', 'Logs are unavailable. Existing data is unchanged.'],
  ['locked', 'Logs are locked. Unlock again to continue.'],
  ['denied', 'The tracker refused this request. Local logs are unchanged.'],
  ['failed', 'Could not save. Previous logs are kept. Retry or cancel.'],
  ['no-session-service', 'Logs are off: the login session service is missing.'],
]);
const UNVERIFIED = 'Could not verify your logs. They are hidden; unlock to try again.';

// A failed unlock replaces nothing and could not have: its sentence says only what happened.
const UNLOCK_REFUSED = 'That passphrase did not unlock the logs.';

/**
 * The sentence for an error code of an op; a code without one (a reply that failed the checks) gets the fallback.
 * @param {string} code
 * @param {string} [op]
 */
export function trackerErrorText(code, op = '') {
  if (op === 'unlock' && code === 'authentication') return UNLOCK_REFUSED;
  return ERROR_TEXTS.get(code) ?? UNVERIFIED;
}

/** What the tracker shows instead of its screens while the log is off for that reason. */
export const SESSION_SERVICE_MISSING =
  'The tracker needs the login session service (systemd-logind) to lock your log when the screen locks or the computer sleeps, and this desktop is not running it. The tracker is off until the program starts with it; the clock and reminders work without it.';

/** The text that `forget` needs, typed exactly. */
export const FORGET_CONFIRMATION = 'ZGBQXY HLIYT PVUN';

export const MESSAGES = {
  locked: 'Logs locked; unsaved forms cleared.',
  enrollRefused: 'Use at least 12 characters and check Enable encrypted local logging.',
  enrolled: 'Tracker ready.',
  unlocked: 'Tracker unlocked.',
  dateTaken: 'That date already has an entry. Edit that day instead.',
  daySaved: 'Day saved.',
  dayDeleted: 'Day deleted.',
  logFull: 'Your tracker is full: it holds 10,000 days and notes. Delete a day before adding another.',
  notStorable: 'Check your dates: no future times or overlapping sessions. The end must follow the start. Linked entries must fall within the session.',
  logsDeleted: 'Local logging turned off and logs deleted. Outside copies are unchanged.',
  secretChanged: 'Passphrase changed. Existing backup passphrases are unchanged.',
  forgotten: 'Local logs deleted and logging turned off. Outside copies are unchanged.',
  previewed: 'Backup verified. Review before replacing your logs.',
  restored: 'Local logs replaced from the encrypted backup. Clock settings are unchanged.',
  exported: 'Encrypted backup prepared. Choose where to save it.',
  backupSaved: 'Backup saved. Keep its passphrase safe. Backup files do not expire automatically.',
  backupCanceled: 'Backup canceled.',
  backupNotSaved: 'Could not save the backup. Try again.',
  backupChosen: 'Backup selected. Unlock or set up logging to preview it.',
  backupChosenUnlocked: 'Backup selected. Enter its passphrase to preview it.',
  noBackupChosen: 'No backup selected.',
  backupUnreadable: 'The encrypted backup could not be read. Local logs are unchanged.',
  legacyImported: 'History imported for preview. Unlock logs and enter the temporary backup passphrase to review it. The original file is unchanged.',
  legacyCanceled: 'Legacy import canceled.',
  legacyFailed: 'Legacy import could not be validated. Local logs and the source file are unchanged.',
};
