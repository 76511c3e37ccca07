// Where the clock stands now: the phase, its window with the countdown, and
// the transitions on either side.
import { EpochMs, Schedule, Temporal, TimeZoneName } from '../schemas/index.js';
import { windowDurations } from './clock-times.js';
import { occurrenceOn, transitionOf } from './occurrences.js';

/** Today and the two dates on either side; enough to find the windows around now. */
const DAY_OFFSETS = [-2, -1, 0, 1, 2];

/**
 * @typedef {import('../types.js').ClockStatus} ClockStatus
 * @typedef {import('../types.js').Occurrence} Occurrence
 * @typedef {import('../types.js').Transition} Transition
 */

/**
 * @param {string} reason
 * @returns {ClockStatus}
 */
const conflict = (reason) => ({ status: 'conflict', reason });

/**
 * @param {'eating' | 'fasting'} phase
 * @param {string} zone
 * @param {import('../types.js').WindowDurations} nominal
 * @param {Transition} previous
 * @param {Transition} next
 * @param {Occurrence} eatingOccurrence
 * @param {number} now
 * @returns {ClockStatus}
 */
function runningStatus(phase, zone, nominal, previous, next, eatingOccurrence, now) {
  return {
    status: 'running',
    phase,
    timeZone: zone,
    nominal,
    window: {
      startsAtMs: previous.atMs,
      endsAtMs: next.atMs,
      elapsedMs: now - previous.atMs,
      remainingMs: next.atMs - now,
      actualDurationMs: next.atMs - previous.atMs,
    },
    previousTransition: previous,
    nextTransition: next,
    eatingOccurrence,
  };
}

/**
 * The latest window that ended at or before now; of equal ends, the one that started first.
 * @param {Occurrence[]} occurrences
 * @param {number} now
 */
function lastFinished(occurrences, now) {
  /** @type {Occurrence | undefined} */
  let latest;
  for (const occurrence of occurrences) {
    if (occurrence.endsAtMs > now) continue;
    if (latest === undefined || occurrence.endsAtMs > latest.endsAtMs) latest = occurrence;
  }
  return latest;
}

/**
 * The clock's status for a schedule (or null) at `now` in `zone`. Never
 * throws: bad input becomes "time-unavailable" or a conflict.
 * @param {import('../types.js').Schedule | null} schedule
 * @param {number} now
 * @param {string} zone
 * @returns {ClockStatus}
 */
export function clockStatus(schedule, now, zone) {
  if (!EpochMs.safeParse(now).success || !TimeZoneName.safeParse(zone).success) {
    return { status: 'time-unavailable' };
  }
  if (schedule === null) return { status: 'example' };
  if (!Schedule.safeParse(schedule).success) return conflict('invalid-schedule');
  const nominal = windowDurations(schedule);
  if (!schedule.enabled) return { status: 'paused', nominal };

  const today = Temporal.Instant.fromEpochMilliseconds(now).toZonedDateTimeISO(zone).toPlainDate();
  const days = DAY_OFFSETS.map((offset) => {
    const date = today.add({ days: offset });
    return { date: date.toString(), result: occurrenceOn(schedule, date, zone) };
  });
  const todaysResult = days[DAY_OFFSETS.indexOf(0)].result;
  if (!todaysResult.ok) return conflict(todaysResult.reason);

  const occurrences = days
    .filter(/** @returns {day is {date: string, result: {ok: true, occurrence: Occurrence}}} */ (day) => day.result.ok)
    .map((day) => day.result.occurrence)
    .sort((a, b) => a.startsAtMs - b.startsAtMs);
  const containing = occurrences.filter((o) => o.startsAtMs <= now && now < o.endsAtMs);
  if (containing.length > 1) return conflict('overlapping-occurrences');

  if (containing.length === 1) {
    const current = containing[0];
    const following = occurrences.find((o) => o.startsAtMs > current.startsAtMs);
    if (following !== undefined && following.startsAtMs <= current.endsAtMs) {
      return conflict('overlapping-occurrences');
    }
    return runningStatus('eating', zone, nominal, transitionOf(current, 'eating-start'),
      transitionOf(current, 'fasting-start'), current, now);
  }

  const previous = lastFinished(occurrences, now);
  const next = occurrences.find((o) => o.startsAtMs > now);
  if (previous === undefined || next === undefined) return conflict('unresolved-window');
  // A date in between whose window could not be placed would leave a hole in
  // the fasting stretch; the clock says so rather than bridging it.
  const hole = days.find((day) => !day.result.ok &&
    previous.localStartDate <= day.date && day.date <= next.localStartDate);
  if (hole !== undefined) return conflict(/** @type {{ok: false, reason: string}} */ (hole.result).reason);
  return runningStatus('fasting', zone, nominal, transitionOf(previous, 'fasting-start'),
    transitionOf(next, 'eating-start'), next, now);
}
