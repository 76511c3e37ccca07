// The fasting plans the schedule setup offers, and the schedule each gives.
import { Schedule } from '../schemas/index.js';
import { MINUTES_PER_DAY, minutesOfDay, toClockTime } from './clock-times.js';

/** Each id reads fasting hours, a colon, eating hours. */
export const schedulePresets = Object.freeze([
  Object.freeze({ id: '14:10', eatingMinutes: 600, fastingMinutes: 840 }),
  Object.freeze({ id: '16:8', eatingMinutes: 480, fastingMinutes: 960 }),
  Object.freeze({ id: '18:6', eatingMinutes: 360, fastingMinutes: 1080 }),
  Object.freeze({ id: '20:4', eatingMinutes: 240, fastingMinutes: 1200 }),
]);

/**
 * The schedule of a preset whose eating window opens at `start`. Throws a
 * RangeError for an unknown preset and a validation error for a bad start.
 * @param {string} presetId
 * @param {string} start "HH:MM"
 * @param {boolean} [enabled]
 */
export function scheduleFromPreset(presetId, start, enabled = true) {
  const preset = schedulePresets.find((candidate) => candidate.id === presetId);
  if (preset === undefined) throw new RangeError('Unknown preset.');
  const end = (minutesOfDay(start) + preset.eatingMinutes) % MINUTES_PER_DAY;
  return Schedule.parse({
    schemaVersion: 1,
    eatingStart: start,
    eatingEnd: toClockTime(end),
    timeZonePolicy: 'follow-device',
    enabled,
  });
}
