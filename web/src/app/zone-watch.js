// The shell's once-a-second look at the web view's time zone. Reading the
// zone means building a date formatter, which costs more than the rest of
// an idle second's work together, so the watch reads it when the zone's
// offsets change, and besides every ten seconds: a new zone with the same
// offsets at every sampled instant as the old one (Europe/Paris after
// Europe/Berlin, a link such as Asia/Calcutta for Asia/Kolkata) is noticed
// within those ten seconds, any other at once.
import { deviceTimeZone } from '../device-time.js';

const FULL_READ_MS = 10_000;
const HALF_YEAR_MS = 182 * 86_400_000;
// Instants whose offsets tell most zones apart: winter and summer of years
// in which the world's rules differed widely, then now and half a year on.
const SAMPLED = [1975, 1985, 1995, 2005, 2015].flatMap((year) => [Date.UTC(year, 0, 15), Date.UTC(year, 6, 15)]);

/**
 * The cheap look: the zone's offsets at the sampled instants, now and half a
 * year on, told apart by a number that changes whenever one of them does.
 * It keeps one date and one array, so an unchanged second allocates nothing
 * (garbage every second keeps the engine's collector and heap returning
 * memory awake in an otherwise idle page).
 */
function createOffsetLook() {
  const date = new Date(0);
  const seen = new Int32Array(SAMPLED.length + 2);
  let version = 0;
  let changed = true;
  /**
   * @param {number} index
   * @param {number} instant
   */
  const note = (index, instant) => {
    date.setTime(instant);
    const offset = date.getTimezoneOffset();
    if (seen[index] !== offset) {
      seen[index] = offset;
      changed = true;
    }
  };
  /** @param {number} now */
  return function offsetsAround(now) {
    for (let index = 0; index < SAMPLED.length; index += 1) note(index, SAMPLED[index]);
    note(SAMPLED.length, now);
    note(SAMPLED.length + 1, now + HALF_YEAR_MS);
    if (changed) version += 1;
    changed = false;
    return version;
  };
}

/**
 * @param {object} [options] for tests
 * @param {() => string} [options.read] the full read of the zone
 * @param {(now: number) => unknown} [options.offsets] the cheap look: a value
 *   that differs (!==) from the last one when the offsets changed
 * @param {() => number} [options.now]
 * @returns {() => string} the web view's zone, as `read` would answer now
 */
export function createZoneWatch({ read = deviceTimeZone, offsets = createOffsetLook(), now = Date.now } = {}) {
  let zone = '';
  /** @type {unknown} */
  let seen = null;
  let readAt = 0;
  return function currentZone() {
    const at = now();
    const look = offsets(at);
    if (look !== seen || !(at - readAt >= 0 && at - readAt < FULL_READ_MS)) {
      zone = read();
      seen = look;
      readAt = at;
    }
    return zone;
  };
}
