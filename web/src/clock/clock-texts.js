// What the clock view says for each state of the clock, the sound and saving.
import { formatMinutes } from '../dom/index.js';
import { Temporal } from '../schemas/index.js';
import { inQuietHours } from '../schedule/engine.js';
import { formatClockTime, formatTime } from './time-format.js';

export const CLOCK_CHANGE_NOTE = 'Clock change today: the dial shows your usual hours; the countdown uses elapsed time.';

/** @type {Record<string, [string, string, string, string, string]>} */
const FIXED_TEXTS = {
  example: ['Example only', '24 hours', 'A daily window, your way', 'Start with your own times', 'What fits your day?'],
  paused: ['Schedule paused', 'Your time', 'Resume whenever you choose', 'Your window is saved', 'Reminders paused'],
  unavailable: ['Check your schedule', '—', 'No countdown or reminders', 'Time or clock-change conflict', 'Edit your window'],
};

/** @param {[string, string, string, string, string]} texts */
const asTexts = ([phase, countdown, below, nextLabel, nextValue]) => ({ phase, countdown, below, nextLabel, nextValue });

/**
 * @param {number} a
 * @param {number} b
 * @param {string} zone
 */
function sameLocalDate(a, b, zone) {
  const date = (/** @type {number} */ ms) => Temporal.Instant.fromEpochMilliseconds(ms).toZonedDateTimeISO(zone).toPlainDate();
  return date(a).equals(date(b));
}

/**
 * Whether the eating occurrence on screen is stretched or shortened by a clock change.
 * @param {import('../types.js').RunningStatus} status
 */
function clockChangeToday(status) {
  const occurrence = status.eatingOccurrence;
  const { start, end } = occurrence.adjustments;
  return occurrence.actualDurationMs !== status.nominal.eatingMinutes * 60_000 || start !== 'none' || end !== 'none';
}

/**
 * The countdown of a running clock: the time left, rounded up to whole minutes.
 * @param {number} remainingMs
 */
export function countdownText(remainingMs) {
  return formatMinutes(Math.ceil(remainingMs / 60_000));
}

/**
 * The five phase texts; for a running clock also the time of the next change
 * as the texts write it (`at`, which must not wrap) and whether the
 * clock-change note shows (undefined leaves the note as it was).
 * @param {import('../types.js').ClockStatus} status
 * @param {boolean} stored whether the preferences hold a schedule
 * @param {number} now
 * @param {string} zone
 * @param {import('../types.js').TimeFormat} timeFormat
 * @returns {import('../types.js').PhaseTexts}
 */
export function phaseTexts(status, stored, now, zone, timeFormat) {
  if (!stored) return asTexts(FIXED_TEXTS.example);
  if (status.status === 'paused') return asTexts(FIXED_TEXTS.paused);
  if (status.status !== 'running') return asTexts(FIXED_TEXTS.unavailable);

  const next = status.nextTransition;
  const eatingNext = next.kind === 'eating-start';
  const at = formatTime(next.atMs, zone, timeFormat) + (sameLocalDate(now, next.atMs, zone) ? '' : ' tomorrow');
  return {
    phase: `Scheduled ${status.phase} window`,
    countdown: countdownText(status.window.remainingMs),
    below: `${eatingNext ? 'Eating' : 'Fasting'} starts at ${at}`,
    nextLabel: eatingNext ? 'Eating window starts' : 'Fasting window starts',
    nextValue: at,
    at,
    clockChange: clockChangeToday(status),
  };
}

/**
 * The sound label and the sound button's text; in quiet hours also their end's time (`until`).
 * @param {import('../types.js').Sound} sound
 * @param {boolean} ready
 * @param {string | null} localTime
 * @param {import('../types.js').TimeFormat} timeFormat
 */
export function soundTexts(sound, ready, localTime, timeFormat) {
  if (!sound.enabled) return { label: 'Sound off', action: 'Enable sound' };
  if (!ready) return { label: 'Enable sound to resume', action: 'Enable sound' };
  const quiet = sound.quietHours;
  if (localTime === null || !inQuietHours(localTime, quiet)) return { label: 'Sound on while open', action: 'Mute' };
  const until = formatClockTime(/** @type {import('../types.js').QuietHours} */ (quiet).end, timeFormat);
  return { label: `Quiet until ${until}`, action: 'Mute', until };
}

/** @type {Readonly<Record<string, string>>} */
export const SAVING_TEXTS = Object.freeze({
  saved: '✓ Saved on this device',
  saving: 'Saving…',
  failed: 'Could not save',
  protected: 'Saving unavailable',
  'session-only': 'Settings save automatically',
});
