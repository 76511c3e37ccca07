// The two time fields of the setup dialog, and the schedule they describe.
import { element, field, formatMinutes, input } from '../dom/index.js';
import { Schedule } from '../schemas/index.js';
import { endsNextDay, windowDurations } from '../schedule/clock-times.js';

export const ERROR_ID = 'schedule-error';
export const TEXTS = {
  start: 'Eating starts',
  end: 'Eating ends',
  endHint: 'Earlier than start means the next day.',
  incomplete: 'Choose a duration and start time, or enter both times.',
  missing: 'Enter both a start and an end time.',
  equal: 'Start and end times must be different.',
};

/** @param {string} value */
function timeInput(value) {
  const control = /** @type {HTMLInputElement} */ (input('time', value));
  control.required = true;
  control.setAttribute('aria-describedby', ERROR_ID);
  return control;
}

/** @param {{eatingStart: string, eatingEnd: string} | null} schedule the one being edited */
export function timeFields(schedule) {
  const start = timeInput(schedule?.eatingStart ?? '');
  const end = timeInput(schedule?.eatingEnd ?? '');
  const row = element('div', 'time-fields');
  row.append(field(TEXTS.start, start), field(TEXTS.end, end, TEXTS.endHint));

  return {
    element: row,
    start,
    end,
    /** Whether either field is empty. */
    incomplete: () => start.value === '' || end.value === '',
    clearInvalid() {
      start.removeAttribute('aria-invalid');
      end.removeAttribute('aria-invalid');
    },
    /**
     * The schedule the fields describe, checked by the page's schedule
     * rules, or null when they describe none.
     * @param {boolean} enabled
     */
    read(enabled) {
      const parsed = Schedule.safeParse({
        schemaVersion: 1,
        eatingStart: start.value,
        eatingEnd: end.value,
        timeZonePolicy: 'follow-device',
        enabled,
      });
      return parsed.success ? parsed.data : null;
    },
    /** Marks the field to correct and moves the focus there: the end once a start is given. */
    markInvalid() {
      const offending = start.value === '' ? start : end;
      offending.setAttribute('aria-invalid', 'true');
      offending.focus();
    },
  };
}

/**
 * "Eat 20:00–08:00 next day. 12h eating · 12h fasting each day."
 * @param {import('../types.js').Schedule} schedule
 */
export function previewText(schedule) {
  const { eatingStart, eatingEnd } = schedule;
  const { eatingMinutes, fastingMinutes } = windowDurations(schedule);
  const nextDay = endsNextDay(schedule) ? ' next day' : '';
  return `Eat ${eatingStart}–${eatingEnd}${nextDay}. `
    + `${formatMinutes(eatingMinutes)} eating · ${formatMinutes(fastingMinutes)} fasting each day.`;
}
