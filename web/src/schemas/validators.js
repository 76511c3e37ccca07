// The two checks every settings document and settings backup passes before
// the page uses it. They never throw: a failure is one short reason code, and
// the views own its wording.
import { Data, SettingsBackup } from './records.js';
import { EpochMs } from './values.js';

/** Longest settings backup text the page reads, in UTF-16 code units. */
export const MAX_BACKUP_LENGTH = 1_048_576;

/**
 * @param {unknown} value
 * @returns {value is number}
 */
const isEpochMs = (value) => EpochMs.safeParse(value).success;

/**
 * Checks a settings document as the back end answered it.
 * @param {unknown} document
 * @param {unknown} now
 * @returns {{ok: true, value: import('../types.js').StoredDocument} | {ok: false, reason: 'invalid-time' | 'invalid-data'}}
 */
export function validateStoredDocument(document, now) {
  if (!isEpochMs(now)) return { ok: false, reason: 'invalid-time' };
  const parsed = Data.safeParse(document);
  if (!parsed.success) return { ok: false, reason: 'invalid-data' };
  // A time after now is told apart from bad data: the page's clock may simply
  // be behind the clock that wrote the document.
  const fromTheFuture = parsed.data.sessions.some((session) =>
    session.startedAtMs > now || (session.status === 'ended' && session.endedAtMs > now));
  if (fromTheFuture) return { ok: false, reason: 'invalid-time' };
  return { ok: true, value: parsed.data };
}

/** @param {string} text */
function parseJson(text) {
  try {
    return { ok: true, value: JSON.parse(text) };
  } catch {
    return { ok: false };
  }
}

/**
 * A version the page cannot read is told apart from a damaged file.
 * @param {unknown} value
 */
function claimsOtherVersion(value) {
  return value !== null && typeof value === 'object' &&
    Object.hasOwn(value, 'schemaVersion') && /** @type {{schemaVersion: unknown}} */ (value).schemaVersion !== 1;
}

/**
 * Reads the text of a settings backup file.
 * @param {unknown} text
 * @param {unknown} now
 * @returns {{ok: true, value: import('../types.js').SettingsBackup} | {ok: false, reason: 'too-large' | 'invalid-time' | 'invalid-format' | 'unsupported-version'}}
 */
export function parseSettingsBackup(text, now) {
  // The size comes first, so an oversized file is never parsed.
  if (typeof text === 'string' && text.length > MAX_BACKUP_LENGTH) return { ok: false, reason: 'too-large' };
  if (!isEpochMs(now)) return { ok: false, reason: 'invalid-time' };
  if (typeof text !== 'string') return { ok: false, reason: 'invalid-format' };
  const json = parseJson(text);
  if (!json.ok) return { ok: false, reason: 'invalid-format' };
  if (claimsOtherVersion(json.value)) return { ok: false, reason: 'unsupported-version' };
  const parsed = SettingsBackup.safeParse(json.value);
  if (!parsed.success) return { ok: false, reason: 'invalid-format' };
  if (parsed.data.createdAtMs > now) return { ok: false, reason: 'invalid-time' };
  return { ok: true, value: parsed.data };
}
