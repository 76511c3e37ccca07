// The value types every page document is made of.
import { z, Temporal } from './library.js';

/** The last millisecond of 2099 UTC: no time in a document lies beyond it. */
export const LAST_EPOCH_MS = 4102444799999;

/** Milliseconds since 1970-01-01 UTC, as a safe integer up to the end of 2099. */
export const EpochMs = z.int().min(0).max(LAST_EPOCH_MS);

/** A local clock time "HH:MM", 00:00 to 23:59. */
export const ClockTime = z.string().regex(/^([01][0-9]|2[0-3]):[0-5][0-9]$/);

const ZONE_CHARACTERS = /^[A-Za-z][A-Za-z0-9_+\-/]*$/;

/**
 * 1 to 100 UTF-16 code units of the allowed characters, and a zone the
 * date-time library can place an instant in. The library is asked last, and
 * only about names of the right shape.
 * @param {string} zone
 */
function isZoneName(zone) {
  if (zone.length < 1 || zone.length > 100 || !ZONE_CHARACTERS.test(zone)) return false;
  if (acceptedZones.has(zone)) return true;
  try {
    Temporal.Instant.fromEpochMilliseconds(0).toZonedDateTimeISO(zone);
  } catch {
    return false;
  }
  if (acceptedZones.size < MAX_REMEMBERED_ZONES) acceptedZones.add(zone);
  return true;
}
// The names the library accepted: a log names the same few zones in up to
// 11,000 records, and asking the library is the costly part of the check.
// Bounded, since the library matches names in any letter case.
const acceptedZones = new Set();
const MAX_REMEMBERED_ZONES = 1000;

/**
 * A time-zone name. The date-time library matches names without regard to
 * letter case, so "europe/paris" passes here although the back end wants the
 * exact database spelling.
 */
export const TimeZoneName = z.string().refine(isZoneName);

/**
 * `TimeZoneName`'s rule as a plain test, for readers that run no schema per value.
 * @param {unknown} value
 * @returns {value is string}
 */
export const isTimeZoneName = (value) => typeof value === 'string' && isZoneName(value);

/**
 * `EpochMs`'s rule as a plain test.
 * @param {unknown} value
 * @returns {value is number}
 */
// A safe integer is a number: the casts only tell the checker so.
export const isEpochMs = (value) => Number.isSafeInteger(value) && /** @type {number} */ (value) >= 0 && /** @type {number} */ (value) <= LAST_EPOCH_MS;

/**
 * The page's identifier rule: hyphenated 8-4-4-4-12 hexadecimal digits in
 * either case with version 1 to 8 and variant 8, 9, a or b, or the nil
 * identifier, or the all-f identifier in lower case. zod's own UUID pattern is
 * exactly this rule.
 */
export const Identifier = z.uuid();
