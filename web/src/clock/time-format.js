// Clock texts in the web view's default locale, on the page's shared
// formats: the clock formats a few texts every second.
import { dateTimeFormat, formatInZone } from '../dom/index.js';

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
 */
export function formatTime(ms, zone, timeFormat) {
  return formatInZone(ms, { hour: 'numeric', minute: '2-digit', ...hourOptions(timeFormat) }, zone);
}

/** A local clock time "HH:MM" formatted like `formatTime`, independent of any zone. */
export function formatClockTime(clockTime, timeFormat) {
  const [hour, minute] = clockTime.split(':').map(Number);
  return formatTime(Date.UTC(2020, 0, 1, hour, minute), 'UTC', timeFormat);
}

/** The hour alone, for the dial's labels. */
export function formatHourLabel(hour, timeFormat) {
  return dateTimeFormat({ hour: 'numeric', timeZone: 'UTC', ...hourOptions(timeFormat) })
    .format(Date.UTC(2020, 0, 1, hour));
}

/** A zone name as people read it: "America/New_York" becomes "America/New York". */
export function readableZone(zone) {
  return zone.replaceAll('_', ' ');
}
