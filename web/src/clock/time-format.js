// Clock texts in the web view's default locale, on the page's shared
// formats: the clock formats a few texts every second.
import { dateTimeFormat, formatInZone } from '../dom/index.js';

/** @typedef {import('../types.js').TimeFormat} TimeFormat */

/** @type {Record<string, 'h12' | 'h23' | undefined>} */
const HOUR_CYCLES = { '12-hour': 'h12', '24-hour': 'h23' };

/**
 * `hourCycle` h23 rather than `hour12: false`, which some locales turn into
 * "24:05" after midnight.
 * @param {'system' | '12-hour' | '24-hour'} timeFormat
 */
export function hourOptions(timeFormat) {
  const hourCycle = HOUR_CYCLES[timeFormat];
  return hourCycle ? { hourCycle } : {};
}

/**
 * Hour and two-digit minute of an instant in a zone. A zone the engine does
 * not know (the clock then shows that the time is unavailable) falls back to
 * the engine's own zone, so the current time still reads.
 * @param {number} ms
 * @param {string} zone
 * @param {TimeFormat} timeFormat
 */
export function formatTime(ms, zone, timeFormat) {
  return formatInZone(ms, { hour: 'numeric', minute: '2-digit', ...hourOptions(timeFormat) }, zone);
}

/**
 * A local clock time "HH:MM" formatted like `formatTime`, independent of any zone.
 * @param {string} clockTime
 * @param {TimeFormat} timeFormat
 */
export function formatClockTime(clockTime, timeFormat) {
  const [hour, minute] = clockTime.split(':').map(Number);
  return formatTime(Date.UTC(2020, 0, 1, hour, minute), 'UTC', timeFormat);
}

/**
 * The hour alone, for the dial's labels.
 * @param {number} hour
 * @param {TimeFormat} timeFormat
 */
export function formatHourLabel(hour, timeFormat) {
  return dateTimeFormat({ hour: 'numeric', timeZone: 'UTC', ...hourOptions(timeFormat) })
    .format(Date.UTC(2020, 0, 1, hour));
}

/**
 * A zone name as people read it: "America/New_York" becomes "America/New York".
 * @param {string} zone
 */
export function readableZone(zone) {
  return zone.replaceAll('_', ' ');
}
