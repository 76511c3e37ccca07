// The back end's update status as the page reads it, from the answer of
// `desktop_update` and from each "desktop-update-state" event. Anything else
// than the record the back end writes is refused as a whole, so the dialog
// never draws from half a status.
import { UPDATE_PHASES } from './update-texts.js';

/** @typedef {import('../types.js').UpdateStatus} UpdateStatus */

/** @typedef {(value: unknown) => boolean} MemberRule */

/** @type {MemberRule} */
const textOrNull = (value) => value === null || typeof value === 'string';
/** @type {MemberRule} */
const count = (value) => Number.isSafeInteger(value) && /** @type {number} */ (value) >= 0;

/** @type {Record<string, MemberRule>} */
const MEMBERS = {
  phase: (value) => /** @type {readonly unknown[]} */ (UPDATE_PHASES).includes(value),
  currentVersion: (value) => typeof value === 'string',
  version: textOrNull,
  notes: textOrNull,
  token: textOrNull,
  downloaded: count,
  total: (value) => value === null || count(value),
  error: textOrNull,
};

/**
 * @param {unknown} value
 * @returns {UpdateStatus | null} a copy holding only the status's members, or null
 */
export function readUpdateStatus(value) {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return null;
  const members = /** @type {Record<string, unknown>} */ (value);
  /** @type {Record<string, unknown>} */
  const status = {};
  for (const [name, valid] of Object.entries(MEMBERS)) {
    if (!Object.hasOwn(members, name) || !valid(members[name])) return null;
    status[name] = members[name];
  }
  return /** @type {UpdateStatus} */ (status);
}
