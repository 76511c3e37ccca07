// Local clock times ("HH:MM") as minutes of the day, and the eating window's
// nominal length.
import { ClockTime, Schedule, Temporal } from '../schemas/index.js';

export const MINUTES_PER_DAY = 1440;

/** @param {number} value */
const twoDigits = (value) => String(value).padStart(2, '0');

/**
 * Minutes since midnight; throws a validation error for a text that is no clock time.
 * @param {string} clockTime
 */
export function minutesOfDay(clockTime) {
  const [hour, minute] = ClockTime.parse(clockTime).split(':').map(Number);
  return hour * 60 + minute;
}

/**
 * The clock time of a minute of the day (0 to 1439).
 * @param {number} minutes
 */
export function toClockTime(minutes) {
  return `${twoDigits(Math.floor(minutes / 60))}:${twoDigits(minutes % 60)}`;
}

/**
 * The nominal eating and fasting minutes of a schedule, as the clock on the
 * wall counts them; throws a validation error for an invalid schedule.
 * @param {import('../types.js').Schedule} schedule
 * @returns {import('../types.js').WindowDurations}
 */
export function windowDurations(schedule) {
  const { eatingStart, eatingEnd } = Schedule.parse(schedule);
  const eatingMinutes = (minutesOfDay(eatingEnd) - minutesOfDay(eatingStart) + MINUTES_PER_DAY) % MINUTES_PER_DAY;
  return { eatingMinutes, fastingMinutes: MINUTES_PER_DAY - eatingMinutes };
}

/**
 * Whether an eating window runs past midnight. Compares the "HH:MM" values,
 * which sort as the times they name; formatted texts do not ("5:00 PM"
 * sorts before "9:00 AM").
 * @param {{eatingStart: string, eatingEnd: string}} schedule
 */
export function endsNextDay(schedule) {
  return schedule.eatingEnd < schedule.eatingStart;
}

/**
 * The wall-clock time "HH:MM" of an instant in a zone.
 * @param {number} ms
 * @param {string} zone
 */
export function localClockTime(ms, zone) {
  const local = Temporal.Instant.fromEpochMilliseconds(ms).toZonedDateTimeISO(zone);
  return `${twoDigits(local.hour)}:${twoDigits(local.minute)}`;
}

/**
 * Whether a clock time falls in the quiet hours (start included, end not);
 * quiet hours whose end is earlier than their start run past midnight.
 * @param {string} clockTime
 * @param {import('../types.js').QuietHours | null | undefined} quiet
 */
export function inQuietHours(clockTime, quiet) {
  if (quiet === null || quiet === undefined) return false;
  if (quiet.start < quiet.end) return quiet.start <= clockTime && clockTime < quiet.end;
  return clockTime >= quiet.start || clockTime < quiet.end;
}
