// The unlocked tracker's records as the dialog lists them: the daily logs,
// newest first, and the read-only records of earlier app versions.
import { button, dateTimeFormat, element, formatInZone, paragraph } from '../dom/index.js';

// One shared format per set of options: with the largest log the dialog
// writes some 11,000 dates, and building a format costs far more than using one.
/** @type {Intl.DateTimeFormatOptions} */
const LOG_DATE = { year: 'numeric', month: 'short', day: 'numeric', timeZone: 'UTC' };
/** @type {Intl.DateTimeFormatOptions} */
const DATE = { year: 'numeric', month: 'numeric', day: 'numeric' };
/** @type {Intl.DateTimeFormatOptions} */
const DATE_TIME = { ...DATE, hour: 'numeric', minute: 'numeric', second: 'numeric' };

/**
 * A stored day (YYYY-MM-DD) in the web view's locale; drawn at noon UTC in UTC, so it is the stored day anywhere.
 * @param {string} date
 */
export function formatLogDate(date) {
  return dateTimeFormat(LOG_DATE).format(new Date(`${date}T12:00:00Z`));
}

/** @typedef {import('../types.js').DailyLog} DailyLog */

const NOT_RECORDED = '—';
/** @param {boolean | null} followed */
const followedText = (followed) => {
  if (followed === null) return NOT_RECORDED;
  return followed ? 'Yes' : 'No';
};

/** @param {DailyLog} log */
function values(log) {
  const list = element('dl', 'daily-values');
  const weight = log.weight === null ? NOT_RECORDED : `${log.weight.value} ${log.weight.unit}`;
  for (const [term, text] of [['Weight', weight], ['Followed plan', followedText(log.followedPlan)]]) {
    const group = element('div');
    group.append(element('dt', '', term), element('dd', '', text));
    list.append(group);
  }
  return list;
}

/**
 * @param {DailyLog[]} dailyLogs
 * @param {{edit: (log: DailyLog) => void, remove: (log: DailyLog) => void}} actions
 */
export function dayList(dailyLogs, { edit, remove }) {
  if (dailyLogs.length === 0) return [paragraph('No days logged yet.')];
  const newestFirst = [...dailyLogs].sort((a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : 0));
  return newestFirst.map((log) => {
    const section = element('section', 'daily-entry');
    section.dataset.day = log.id;
    const row = element('div', 'actions');
    row.append(
      button('Edit day', () => edit(log), 'button secondary'),
      button('Delete day', () => remove(log), 'text-button'),
    );
    section.append(element('h3', '', formatLogDate(log.date)), values(log), row);
    return section;
  });
}

// A zone the date-time library accepts may still be unknown to the locale's
// formatting (the library ignores letter case); the web view's zone then stands in.
/**
 * @param {number} ms
 * @param {string} timeZone
 */
const dateInZone = (ms, timeZone) => formatInZone(ms, DATE, timeZone);
/** @param {number} ms */
const dateTime = (ms) => dateTimeFormat(DATE_TIME).format(ms);

/** @param {import('../types.js').LogEntry} record */
function entry(record) {
  const section = element('section', 'entry');
  const content = record.kind === 'weight' ? `${record.value} ${record.unit}` : record.text;
  section.append(
    paragraph(dateInZone(record.recordedAtMs, record.timeZone), 'small muted'),
    element('p', 'logging-entry-text', content),
  );
  return section;
}

/** @param {import('../types.js').LogSession} record */
function session(record) {
  const end = record.status === 'recording' ? 'No end recorded' : dateTime(record.endedAtMs);
  return paragraph(`${dateTime(record.startedAtMs)} — ${end}`, 'small muted');
}

/**
 * The records of earlier versions, or nothing when there are none. They can
 * number 11,000, so they are written only once the disclosure is open: a
 * redraw with it closed costs nothing for them. The observer runs before the
 * next paint, so a disclosure opened by a redraw never shows empty.
 * @param {import('../types.js').LogDocument} records
 */
export function earlierRecords(records) {
  const sessions = [...records.dailySessions, ...records.fastingSessions];
  if (records.entries.length === 0 && sessions.length === 0) return [];
  const details = element('details');
  details.append(
    element('summary', '', 'Earlier records'),
    paragraph('Your records from earlier app versions are kept here and included in backups.', 'small muted'),
  );
  const fill = () => {
    if (!details.open) return;
    observer.disconnect();
    details.append(
      ...[...records.entries].sort((a, b) => b.recordedAtMs - a.recordedAtMs).map(entry),
      ...sessions.map(session),
    );
  };
  const observer = new MutationObserver(fill);
  observer.observe(details, { attributes: true, attributeFilter: ['open'] });
  return [details];
}
