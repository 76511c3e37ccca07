// The page's own copy of the private log's rules: what a reply of
// `logging_request` may look like, and what a log document may hold. The back
// end decides what is stored; these checks only guard what the page shows and
// sends, so any doubt makes the tracker hide the records.
import {
  EpochMs, Schedule, Temporal, boolean, enumeration, isEpochMs, isTimeZoneName, literal, nullValue, number,
  strictObject, text, union, uuidPattern,
} from '../schemas/index.js';

/**
 * @typedef {import('../types.js').LogDocument} LogDocument
 * @typedef {import('../types.js').LogSession} LogSession
 * @typedef {import('../types.js').LogEntry} LogEntry
 * @typedef {import('../types.js').LogMode} LogMode
 * @typedef {import('../types.js').DailyLog} DailyLog
 */

/** Longest archive text a reply or a file may carry (the largest archive in base64). */
export const MAX_ARCHIVE_TEXT = 44_739_244;
const MAX_SESSIONS = 1000;
const MAX_RECORDS = 10_000;

// The back end takes the all-f identifier in either letter case, and a log
// restored from another machine's archive may hold it in upper case; the
// settings side's rule (lower case only) would then fail every unlock reply.
// Both are plain pattern tests: a schema run per identifier would cost more
// than the rest of a record's checks at the largest log.
const ALL_F = /^ffffffff-ffff-ffff-ffff-ffffffffffff$/i;
/**
 * The tracker's identifier rule: the page's UUID rule, plus the all-f identifier in either case.
 * @param {unknown} value
 * @returns {value is string}
 */
const isRecordIdentifier = (value) => typeof value === 'string' && (ALL_F.test(value) || uuidPattern.test(value));
/** The same rule as a schema, for the reply's lease and preview token. */
export const RecordIdentifier = text().refine(isRecordIdentifier);

// The records are read by plain tests rather than schemas: at the largest log
// (11,000 records) the schema library's checks cost seconds in the web view.
// Each reader answers a new record with the keys in a fixed order, or null.
/**
 * @param {unknown} value
 * @returns {value is Record<string, unknown>}
 */
const isObject = (value) => typeof value === 'object' && value !== null && !Array.isArray(value);
/**
 * An object with exactly these own keys.
 * @param {unknown} value
 * @param {readonly string[]} keys
 * @returns {value is Record<string, unknown>}
 */
const hasKeys = (value, keys) => isObject(value) && Object.keys(value).length === keys.length
  && keys.every((key) => Object.hasOwn(value, key));
/**
 * @param {unknown} value
 * @returns {value is number}
 */
const isPositive = (value) => typeof value === 'number' && Number.isFinite(value) && value > 0;

// The keys of a session, by whether it carries a schedule and whether it has ended.
/**
 * @param {boolean} schedule
 * @param {boolean} ended
 */
const sessionKeys = (schedule, ended) => [
  'schemaVersion', 'id', 'startedAtMs', 'timeZone', ...(schedule ? ['scheduleSnapshot'] : []), 'status', ...(ended ? ['endedAtMs'] : []),
];
const SESSION_KEYS = [[sessionKeys(false, false), sessionKeys(false, true)], [sessionKeys(true, false), sessionKeys(true, true)]];
/** @type {readonly unknown[]} */
const STATUSES = ['recording', 'ended'];

/**
 * @param {unknown} value
 * @param {boolean} withSchedule
 * @returns {LogSession | null}
 */
function readSession(value, withSchedule) {
  if (!isObject(value) || !STATUSES.includes(value.status)) return null;
  const ended = value.status === 'ended';
  if (!hasKeys(value, SESSION_KEYS[Number(withSchedule)][Number(ended)]) || value.schemaVersion !== 1 || !isRecordIdentifier(value.id)
    || !isEpochMs(value.startedAtMs) || !isTimeZoneName(value.timeZone)) return null;
  /** @type {Record<string, unknown>} */
  const session = { schemaVersion: 1, id: value.id, startedAtMs: value.startedAtMs, timeZone: value.timeZone };
  if (withSchedule) {
    const schedule = Schedule.safeParse(value.scheduleSnapshot);
    if (!schedule.success) return null;
    session.scheduleSnapshot = schedule.data;
  }
  session.status = value.status;
  if (ended) {
    if (!isEpochMs(value.endedAtMs) || value.endedAtMs <= value.startedAtMs) return null;
    session.endedAtMs = value.endedAtMs;
  }
  return /** @type {LogSession} */ (session);
}
/** @param {unknown} value */
const readDailySession = (value) => readSession(value, true);
/** @param {unknown} value */
const readFastingSession = (value) => readSession(value, false);

/** @type {readonly unknown[]} */
const MODES = ['daily-window', 'fasting-session'];
/** @type {readonly unknown[]} */
const UNITS = ['kg', 'lb'];
/** @type {Record<string, number>} */
const WEIGHT_LIMITS = { kg: 1000, lb: 2205 };
/**
 * @param {unknown} value
 * @param {unknown} unit
 * @returns {boolean}
 */
const isWeight = (value, unit) => isPositive(value) && UNITS.includes(unit) && value <= WEIGHT_LIMITS[/** @type {string} */ (unit)];
// The page's own trim (white space and line terminators of String.prototype.trim)
// is the set the back end trims notes with.
/** @param {unknown} note */
const isNote = (note) => typeof note === 'string' && note.length >= 1 && note.length <= 2000 && note === note.trim();

const ENTRY_KEYS = ['schemaVersion', 'id', 'mode', 'session', 'recordedAtMs', 'timeZone', 'kind'];
/** @type {Record<string, string[]>} */
const KIND_KEYS = { weight: [...ENTRY_KEYS, 'value', 'unit'], note: [...ENTRY_KEYS, 'text'] };

/**
 * @param {unknown} value
 * @param {unknown} mode
 * @returns {{kind: LogMode, id: string} | null | undefined} undefined for a link that breaks the rules
 */
function readLink(value, mode) {
  if (value === null) return null;
  if (!hasKeys(value, ['kind', 'id']) || value.kind !== mode || !isRecordIdentifier(value.id)) return undefined;
  return { kind: /** @type {LogMode} */ (value.kind), id: value.id };
}

/**
 * @param {unknown} value
 * @returns {LogEntry | null}
 */
function readEntry(value) {
  if (!isObject(value) || !Object.hasOwn(KIND_KEYS, /** @type {PropertyKey} */ (value.kind))) return null;
  const weight = value.kind === 'weight';
  if (!hasKeys(value, KIND_KEYS[/** @type {string} */ (value.kind)]) || value.schemaVersion !== 2
    || !isRecordIdentifier(value.id) || !MODES.includes(value.mode) || !isEpochMs(value.recordedAtMs)
    || !isTimeZoneName(value.timeZone)) return null;
  if (weight ? !isWeight(value.value, value.unit) : !isNote(value.text)) return null;
  // A link names a session of the entry's own mode.
  const session = readLink(value.session, value.mode);
  if (session === undefined) return null;
  const { id, mode, recordedAtMs, timeZone } = value;
  return weight
    ? { schemaVersion: 2, id, mode: /** @type {LogMode} */ (mode), session, recordedAtMs, timeZone, kind: 'weight', value: /** @type {number} */ (value.value), unit: /** @type {string} */ (value.unit) }
    : { schemaVersion: 2, id, mode: /** @type {LogMode} */ (mode), session, recordedAtMs, timeZone, kind: 'note', text: /** @type {string} */ (value.text) };
}

const DATE_PATTERN = /^(19[7-9][0-9]|20[0-9][0-9])-[0-9]{2}-[0-9]{2}$/;
/**
 * A YYYY-MM-DD text from 1970 to 2099 that reads back unchanged as a calendar date.
 * @param {unknown} value
 * @returns {value is string}
 */
export function isLogDate(value) {
  if (typeof value !== 'string' || !DATE_PATTERN.test(value)) return false;
  try {
    return Temporal.PlainDate.from(value, { overflow: 'reject' }).toString() === value;
  } catch {
    return false;
  }
}

const DAILY_LOG_KEYS = ['id', 'date', 'timeZone', 'weight', 'followedPlan'];

/**
 * @param {unknown} value
 * @returns {DailyLog | null}
 */
function readDailyLog(value) {
  if (!hasKeys(value, DAILY_LOG_KEYS) || !isRecordIdentifier(value.id) || !isLogDate(value.date)
    || !isTimeZoneName(value.timeZone)) return null;
  const { weight, followedPlan } = value;
  if (weight !== null && !(hasKeys(weight, ['value', 'unit']) && isWeight(weight.value, weight.unit))) return null;
  if (followedPlan !== null && typeof followedPlan !== 'boolean') return null;
  // A day records something.
  if (weight === null && followedPlan === null) return null;
  return {
    id: value.id,
    date: value.date,
    timeZone: value.timeZone,
    weight: weight === null ? null : { value: /** @type {number} */ (weight.value), unit: /** @type {string} */ (weight.unit) },
    followedPlan,
  };
}

/**
 * Whether a daily log meets the rules every stored day does.
 * @param {unknown} value
 */
export const isDailyLog = (value) => readDailyLog(value) !== null;

/**
 * The list read record by record (a new list), or null when it is too long or any record fails.
 * @template T
 * @param {unknown} value
 * @param {number} max
 * @param {(item: unknown) => T | null} read
 * @returns {T[] | null}
 */
function readList(value, max, read) {
  if (!Array.isArray(value) || value.length > max) return null;
  /** @type {T[]} */
  const list = [];
  for (const item of value) {
    const record = read(item);
    if (record === null) return null;
    list.push(record);
  }
  return list;
}

const DOCUMENT_KEYS = ['schemaVersion', 'dailySessions', 'fastingSessions', 'entries', 'dailyLogs'];

/**
 * The document's shape and each record's rules (a new value), or null.
 * @param {unknown} value
 * @returns {LogDocument | null}
 */
function readDocumentShape(value) {
  if (!hasKeys(value, DOCUMENT_KEYS) || value.schemaVersion !== 3) return null;
  const dailySessions = readList(value.dailySessions, MAX_SESSIONS, readDailySession);
  const fastingSessions = dailySessions && readList(value.fastingSessions, MAX_SESSIONS, readFastingSession);
  const entries = fastingSessions && readList(value.entries, MAX_RECORDS, readEntry);
  const dailyLogs = entries && readList(value.dailyLogs, MAX_RECORDS, readDailyLog);
  return dailyLogs && { schemaVersion: 3, dailySessions, fastingSessions, entries, dailyLogs };
}

/** @param {unknown[]} values */
const distinct = (values) => new Set(values).size === values.length;

/**
 * Unique ids, non-overlapping sessions across both modes, one log per date,
 * and links that name a session of their mode within its recorded interval.
 * @param {...unknown} lists
 */
const count = (...lists) => lists.reduce((/** @type {number} */ sum, list) => sum + (Array.isArray(list) ? list.length : 0), 0);

/**
 * Whether the records hold no more sessions, and no more entries and daily
 * logs together, than a log may; lists that are missing count as empty (the
 * document's other rules refuse them).
 * @param {{dailySessions?: unknown, fastingSessions?: unknown, entries?: unknown, dailyLogs?: unknown} | null} records
 */
export function withinRecordLimits(records) {
  return count(records?.dailySessions, records?.fastingSessions) <= MAX_SESSIONS
    && count(records?.entries, records?.dailyLogs) <= MAX_RECORDS;
}

/** @param {LogDocument} document */
function consistent(document) {
  if (!withinRecordLimits(document)) return false;
  const sessions = [...document.dailySessions, ...document.fastingSessions];
  if (!distinct(sessions.map((session) => session.id))) return false;
  // A stable sort: sessions with equal starts keep their order (and then overlap).
  const byStart = [...sessions].sort((a, b) => a.startedAtMs - b.startedAtMs);
  const ordered = byStart.every((session, index) => {
    const next = byStart[index + 1];
    return next === undefined || (session.status === 'ended' && session.endedAtMs <= next.startedAtMs);
  });
  if (!ordered) return false;
  const records = [...document.entries, ...document.dailyLogs];
  if (!distinct(records.map((record) => record.id))) return false;
  if (!distinct(document.dailyLogs.map((log) => log.date))) return false;
  const linked = {
    'daily-window': new Map(document.dailySessions.map((session) => [session.id, session])),
    'fasting-session': new Map(document.fastingSessions.map((session) => [session.id, session])),
  };
  return document.entries.every((entry) => {
    if (entry.session === null) return true;
    const session = linked[entry.session.kind].get(entry.session.id);
    if (!session || entry.recordedAtMs < session.startedAtMs) return false;
    return session.status === 'recording' || entry.recordedAtMs <= session.endedAtMs;
  });
}

/**
 * The document as the rules read it (a new value), or null.
 * @param {unknown} records
 */
export function readLogDocument(records) {
  const document = readDocumentShape(records);
  return document !== null && consistent(document) ? document : null;
}

/**
 * The calendar date of the instant `ms` in `zone`, `daysBack` days earlier, as YYYY-MM-DD.
 * @param {number} ms
 * @param {string} zone
 * @param {number} [daysBack]
 */
export function localDate(ms, zone, daysBack = 0) {
  return Temporal.Instant.fromEpochMilliseconds(ms).toZonedDateTimeISO(zone).toPlainDate()
    .subtract({ days: daysBack }).toString();
}

/**
 * @param {LogDocument} document
 * @param {number} now
 */
function liesAfter(document, now) {
  // The logs name a few zones; the date-time library is asked once for each.
  /** @type {Map<string, string>} */
  const todays = new Map();
  /** @param {string} zone */
  const today = (zone) => {
    if (!todays.has(zone)) todays.set(zone, localDate(now, zone));
    return /** @type {string} */ (todays.get(zone));
  };
  const sessions = [...document.dailySessions, ...document.fastingSessions];
  return sessions.some((session) => session.startedAtMs > now || (session.status === 'ended' && session.endedAtMs > now))
    || document.entries.some((entry) => entry.recordedAtMs > now)
    || document.dailyLogs.some((log) => log.date > today(log.timeZone));
}

/**
 * The document as the rules read it, or null when `now` is no time, the
 * records break the rules, or anything in them lies after `now`.
 * @param {unknown} records
 * @param {number} now
 */
export function storableRecords(records, now) {
  if (!EpochMs.safeParse(now).success) return null;
  const document = readLogDocument(records);
  return document === null ? null : storableDocument(document, now);
}

/**
 * A document that has passed the rules already (as a reply's records have),
 * or null when `now` is no time or anything in it lies after `now`. Reading
 * the largest log again would cost as much as the first reading.
 * @param {LogDocument} document
 * @param {number} now
 */
export function storableDocument(document, now) {
  if (!EpochMs.safeParse(now).success) return null;
  return liesAfter(document, now) ? null : document;
}

const revision = text().length(36);
const Closed = strictObject({
  state: enumeration(['off', 'locked']),
  revision,
  records: nullValue(),
  lease: nullValue(),
});
const RestorePreview = strictObject({
  token: RecordIdentifier,
  sessions: number().int().min(0).max(MAX_SESSIONS),
  entries: number().int().min(0).max(MAX_RECORDS),
  expired: number().int().min(0).max(MAX_SESSIONS + MAX_RECORDS),
  active: boolean(),
});
const Unlocked = strictObject({
  state: literal('unlocked'),
  revision,
  // The document's own rules run once the reply's shape is known.
  records: strictObject({}).passthrough().transform((records, context) => {
    const document = readLogDocument(records);
    if (document === null) context.addIssue({ code: 'custom', message: 'records' });
    return document;
  }),
  lease: RecordIdentifier,
  backup: text().max(MAX_ARCHIVE_TEXT).optional(),
  preview: RestorePreview.optional(),
});
const Reply = union([Closed, Unlocked]);

/**
 * A reply of `logging_request` under the page's rules (a new value), or null.
 * @param {unknown} reply
 * @returns {import('../types.js').LoggingReply | null}
 */
export function readReply(reply) {
  const parsed = Reply.safeParse(reply);
  // The records' rules add an issue for every document they refuse, so parsed records are never null.
  return parsed.success ? /** @type {import('../types.js').LoggingReply} */ (parsed.data) : null;
}
