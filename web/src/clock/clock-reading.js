// What the clock view reads from the clock each second: the local time, the
// "Now" line and the phase texts. Working them out places five days of the
// schedule in the zone's rules and formats dates, which once a second would
// be most of an idle page's work. None of it changes within one minute of the
// epoch in one zone, because the schedule's times and the clock changes of
// every zone in use fall on whole minutes; so the reading is worked out once
// per minute and zone, and between those only the countdown is recomputed.
import { clockStatus, localClockTime } from '../schedule/engine.js';
import { countdownText, phaseTexts } from './clock-texts.js';
import { formatTime } from './time-format.js';

const MINUTE_MS = 60_000;

/**
 * @param {number} now
 * @param {string} zone
 */
function localTimeOrNull(now, zone) {
  try {
    return localClockTime(now, zone);
  } catch {
    // A zone the engine cannot use: the dial keeps its last marker.
    return null;
  }
}

/**
 * A running window stops being the current one when its end comes, whatever the minute.
 * @param {import('../types.js').ClockStatus} status
 * @param {number} now
 */
function stillCurrent(status, now) {
  if (status.status !== 'running') return true;
  return status.window.startsAtMs <= now && now < status.window.endsAtMs;
}

/**
 * @param {import('../types.js').Schedule | null} schedule the stored schedule, or null for the example
 * @param {import('../types.js').TimeFormat} timeFormat
 * @returns {(now: number, zone: string) => {localTime: string | null, nowText: string, nowTime: string, phase: import('../types.js').PhaseTexts}}
 */
export function createClockReader(schedule, timeFormat) {
  const stored = schedule !== null;
  /** @type {ReturnType<typeof readAt> | null} */
  let reading = null;

  /**
   * @param {number} now
   * @param {string} zone
   */
  function readAt(now, zone) {
    const status = clockStatus(schedule, now, zone);
    const nowTime = formatTime(now, zone, timeFormat);
    return {
      minute: Math.floor(now / MINUTE_MS),
      zone,
      status,
      localTime: localTimeOrNull(now, zone),
      nowText: `Now ${nowTime}`,
      nowTime,
      phase: phaseTexts(status, stored, now, zone, timeFormat),
    };
  }

  return function read(now, zone) {
    const fresh = reading === null || reading.zone !== zone ||
      reading.minute !== Math.floor(now / MINUTE_MS) || !stillCurrent(reading.status, now);
    if (fresh) reading = readAt(now, zone);
    const { localTime, nowText, nowTime, phase, status } = /** @type {ReturnType<typeof readAt>} */ (reading);
    if (status.status !== 'running') return { localTime, nowText, nowTime, phase };
    return { localTime, nowText, nowTime, phase: { ...phase, countdown: countdownText(status.window.endsAtMs - now) } };
  };
}
