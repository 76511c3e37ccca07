// One local date's eating window as two real instants in a time zone, with
// the adjustments a clock change forces on it.
import { Schedule, Temporal, TimeZoneName } from '../schemas/index.js';
import { minutesOfDay, windowDurations } from './clock-times.js';

const DATE_TEXT = /^[0-9]{4}-[0-9]{2}-[0-9]{2}$/;

/**
 * Places a wall-clock time of a date in a zone. A time that a forward change
 * skips moves forward by the length of the skip; a time that a backward
 * change repeats takes its first occurrence.
 * @param {Temporal.PlainDate | string} date
 * @param {string} clockTime "HH:MM"
 * @param {string} zone
 * @returns {{resolved: Temporal.ZonedDateTime,
 *   adjustment: 'none' | 'earlier-overlap' | 'shifted-forward', sameDate: boolean}}
 */
export function resolveLocalTime(date, clockTime, zone) {
  const day = Temporal.PlainDate.from(date);
  const wallClock = day.toPlainDateTime(Temporal.PlainTime.from(clockTime));
  const resolved = wallClock.toZonedDateTime(zone, { disambiguation: 'compatible' });
  /** @type {import('../types.js').Adjustment} */
  let adjustment = 'none';
  if (!resolved.toPlainDateTime().equals(wallClock)) {
    adjustment = 'shifted-forward';
  } else {
    const earliest = wallClock.toZonedDateTime(zone, { disambiguation: 'earlier' });
    const latest = wallClock.toZonedDateTime(zone, { disambiguation: 'later' });
    if (earliest.epochMilliseconds !== latest.epochMilliseconds) adjustment = 'earlier-overlap';
  }
  return { resolved, adjustment, sameDate: resolved.toPlainDate().equals(day) };
}

/**
 * The calendar date of a YYYY-MM-DD text, or null when there is no such date.
 * @param {unknown} text
 */
function calendarDate(text) {
  if (typeof text !== 'string' || !DATE_TEXT.test(text)) return null;
  const [year, month, day] = text.split('-').map(Number);
  try {
    return Temporal.PlainDate.from({ year, month, day }, { overflow: 'reject' });
  } catch {
    return null;
  }
}

/**
 * The occurrence of a schedule that already passed its schema, on a date in a
 * zone that already passed its check.
 * @param {import('../types.js').Schedule} schedule
 * @param {Temporal.PlainDate} date
 * @param {string} zone
 * @returns {import('../types.js').OccurrenceResult}
 */
export function occurrenceOn(schedule, date, zone) {
  const { eatingStart, eatingEnd } = schedule;
  const endDate = minutesOfDay(eatingEnd) < minutesOfDay(eatingStart) ? date.add({ days: 1 }) : date;
  const start = resolveLocalTime(date, eatingStart, zone);
  const end = resolveLocalTime(endDate, eatingEnd, zone);
  if (!start.sameDate || !end.sameDate) return { ok: false, reason: 'skipped-date' };
  const startsAtMs = start.resolved.epochMilliseconds;
  const endsAtMs = end.resolved.epochMilliseconds;
  if (endsAtMs <= startsAtMs) return { ok: false, reason: 'collapsed-interval' };
  const localStartDate = date.toString();
  return {
    ok: true,
    occurrence: {
      id: `v1|${zone}|${localStartDate}|${eatingStart}|${eatingEnd}`,
      localStartDate,
      timeZone: zone,
      startsAtMs,
      endsAtMs,
      nominalMinutes: windowDurations(schedule).eatingMinutes,
      actualDurationMs: endsAtMs - startsAtMs,
      adjustments: { start: start.adjustment, end: end.adjustment },
    },
  };
}

/**
 * The eating window of one local date.
 * @param {import('../types.js').Schedule} schedule
 * @param {unknown} dateText YYYY-MM-DD
 * @param {string} zone
 * @returns {import('../types.js').OccurrenceResult}
 */
export function computeOccurrence(schedule, dateText, zone) {
  if (!Schedule.safeParse(schedule).success) return { ok: false, reason: 'invalid-schedule' };
  if (!TimeZoneName.safeParse(zone).success) return { ok: false, reason: 'invalid-zone' };
  const date = calendarDate(dateText);
  if (date === null) return { ok: false, reason: 'invalid-date' };
  return occurrenceOn(schedule, date, zone);
}

/**
 * The alert at an occurrence's start ("eating-start") or at its end (every other kind).
 * @param {import('../types.js').Occurrence} occurrence
 * @param {import('../types.js').ReminderKind} kind
 * @returns {import('../types.js').Transition}
 */
export function transitionOf(occurrence, kind) {
  return {
    id: `${occurrence.id}|${kind}`,
    occurrenceId: occurrence.id,
    kind,
    atMs: kind === 'eating-start' ? occurrence.startsAtMs : occurrence.endsAtMs,
  };
}
