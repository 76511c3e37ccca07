// The back end's update status as the page reads it, from the answer of
// `desktop_update` and from each "desktop-update-state" event. Anything else
// than the record the back end writes is refused as a whole, so the dialog
// never draws from half a status.
import { UPDATE_PHASES } from './update-texts.js';

/**
 * @typedef {object} UpdateStatus
 * @property {string} phase
 * @property {string} currentVersion
 * @property {string | null} version
 * @property {string | null} notes
 * @property {string | null} token
 * @property {number} downloaded
 * @property {number | null} total
 * @property {string | null} error
 */

const textOrNull = (value) => value === null || typeof value === 'string';
const count = (value) => Number.isSafeInteger(value) && value >= 0;

const MEMBERS = {
  phase: (value) => UPDATE_PHASES.includes(value),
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
  const status = {};
  for (const [name, valid] of Object.entries(MEMBERS)) {
    if (!Object.hasOwn(value, name) || !valid(value[name])) return null;
    status[name] = value[name];
  }
  return status;
}
