// The form of one day's log. What is typed lives in the dialog's PendingDay,
// so a redraw of the dialog keeps it.
import { deviceTimeZone } from '../device-time.js';
import { element, field, input, select } from '../dom/index.js';
import { isDailyLog, localDate } from './log-records.js';
import { formError, onSubmit, submitButton } from './passphrase-form.js';

const RETENTION_DAYS = 90;
const OUT_OF_RANGE = 'Choose a date within the last 90 days, including today.';
const NOT_A_DAY = 'Enter a valid weight or choose whether you followed your plan.';
/** @type {Record<string, boolean | null>} */
const FOLLOWED = { '': null, yes: true, no: false };

/**
 * What is typed for one day, as the form's fields hold it.
 * @typedef {{id: string, date: string, timeZone: string, weight: string, unit: string, followed: string}} PendingDay
 * @typedef {import('../types.js').DailyLog} DailyLog
 */

/**
 * A random version-4 UUID from the web view's random source (also outside a secure context).
 * @param {Pick<Crypto, 'getRandomValues'>} [random]
 */
export function randomUuid(random = globalThis.crypto) {
  const bytes = random.getRandomValues(new Uint8Array(16));
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = [...bytes].map((byte) => byte.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

/**
 * A PendingDay for a new day: today in the web view's zone, the unit of the latest weighed day.
 * @param {import('../types.js').LogDocument} records
 * @param {number} now
 * @returns {PendingDay}
 */
export function newDay(records, now) {
  const timeZone = deviceTimeZone();
  const weighed = records.dailyLogs.filter(/** @returns {log is DailyLog & {weight: object}} */ (log) => log.weight !== null).sort((a, b) => (a.date < b.date ? 1 : -1));
  return {
    id: randomUuid(), date: localDate(now, timeZone), timeZone, weight: '', unit: weighed[0]?.weight.unit ?? 'kg', followed: '',
  };
}

/**
 * A PendingDay holding a stored log.
 * @param {DailyLog} log
 * @returns {PendingDay}
 */
export function editedDay(log) {
  let followed = '';
  if (log.followedPlan !== null) followed = log.followedPlan ? 'yes' : 'no';
  return {
    id: log.id, date: log.date, timeZone: log.timeZone,
    weight: log.weight === null ? '' : String(log.weight.value), unit: log.weight?.unit ?? 'kg', followed,
  };
}

/**
 * @param {PendingDay} day
 * @returns {DailyLog}
 */
function dailyLog(day) {
  return {
    id: day.id,
    date: day.date,
    timeZone: day.timeZone,
    weight: day.weight === '' ? null : { value: Number(day.weight), unit: day.unit },
    followedPlan: FOLLOWED[day.followed],
  };
}

/**
 * @param {PendingDay} day the PendingDay, written on every input
 * @param {{now: number, busy: boolean, save: (log: DailyLog) => Promise<unknown>, cancel: () => void}} context
 */
export function dayEditor(day, { now, busy, save, cancel }) {
  const form = element('form', 'daily-editor');
  form.noValidate = true;
  const latest = localDate(now, day.timeZone);
  const earliest = localDate(now, day.timeZone, RETENTION_DAYS - 1);

  const date = input('date', day.date);
  date.required = true;
  date.max = latest;
  date.min = earliest;
  const weight = input('number', day.weight);
  weight.min = '0.001';
  weight.step = 'any';
  weight.inputMode = 'decimal';
  const unit = select([['kg', 'kg'], ['lb', 'lb']], day.unit);
  const followed = select([['', 'Not recorded'], ['yes', 'Yes'], ['no', 'No']], day.followed);
  /**
   * @param {HTMLInputElement | HTMLSelectElement} node
   * @param {'date' | 'weight' | 'unit' | 'followed'} key
   */
  const keep = (node, key) => {
    const write = () => { day[key] = node.value; };
    node.addEventListener('input', write);
    node.addEventListener('change', write);
  };
  keep(date, 'date');
  keep(weight, 'weight');
  keep(unit, 'unit');
  keep(followed, 'followed');

  const weightRow = element('div', 'daily-weight');
  weightRow.append(field('Weight (optional)', weight), field('Unit', unit));
  const error = formError();
  const cancelButton = element('button', 'button secondary', 'Cancel');
  cancelButton.type = 'button';
  cancelButton.addEventListener('click', cancel);
  const actions = element('div', 'actions');
  actions.append(cancelButton, submitButton(busy ? 'Saving…' : 'Save day'));
  form.append(field('Date', date), weightRow, field('Followed your fasting plan?', followed), error, actions);

  onSubmit(form, async () => {
    if (day.date === '' || day.date > latest || day.date < earliest) {
      error.textContent = OUT_OF_RANGE;
      return;
    }
    // A number field answers an empty value for text it cannot read.
    const unreadable = weight.validity?.badInput === true || (day.weight !== '' && !Number.isFinite(Number(day.weight)));
    const log = dailyLog(day);
    if (unreadable || !isDailyLog(log)) {
      error.textContent = NOT_A_DAY;
      return;
    }
    error.textContent = '';
    await save(log);
  });
  return form;
}
