// The schedule engine: pure functions that turn the daily schedule into real
// instants in a time zone. It keeps no state.
export { MINUTES_PER_DAY, minutesOfDay, toClockTime, windowDurations, endsNextDay, localClockTime, inQuietHours }
  from './clock-times.js';
export { schedulePresets, scheduleFromPreset } from './presets.js';
export { resolveLocalTime, computeOccurrence, transitionOf } from './occurrences.js';
export { clockStatus } from './status.js';
export { nextReminder, planReminders, reminderText } from './reminders.js';
