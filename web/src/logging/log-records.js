// The page's own copy of the private log's rules: what a reply of
// `logging_request` may look like, and what a log document may hold. The back
// end decides what is stored; these checks only guard what the page shows and
// sends, so any doubt makes the tracker hide the records.
import {
  EpochMs, Schedule, Temporal, TimeZoneName, array, boolean, enumeration, literal, nullValue, number,
  strictObject, text, union, unionBy, uuidPattern,
} from '../schemas/index.js';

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
/** The tracker's identifier rule: the page's UUID rule, plus the all-f identifier in either case. */
export const RecordIdentifier = text().refine((value) => ALL_F.test(value) || uuidPattern.test(value));

const sessionKeys = {
  schemaVersion: literal(1),
  id: RecordIdentifier,
  startedAtMs: EpochMs,
  timeZone: TimeZoneName,
};
const ended = { status: literal('ended'), endedAtMs: EpochMs };
const endsAfterStart = (session) => session.endedAtMs > session.startedAtMs;

// Unions picked by one member, so each record meets one schema: at the
// largest log a plain union's tries cost more than the records' own checks.
const DailySession = unionBy('status', [
  strictObject({ ...sessionKeys, scheduleSnapshot: Schedule, status: literal('recording') }),
  strictObject({ ...sessionKeys, scheduleSnapshot: Schedule, ...ended }).refine(endsAfterStart),
]);
const FastingSession = unionBy('status', [
  strictObject({ ...sessionKeys, status: literal('recording') }),
  strictObject({ ...sessionKeys, ...ended }).refine(endsAfterStart),
]);

const MODES = ['daily-window', 'fasting-session'];
const UNITS = ['kg', 'lb'];
const WEIGHT_LIMITS = { kg: 1000, lb: 2205 };
const weightFits = ({ value, unit }) => value <= WEIGHT_LIMITS[unit];
// The page's own trim (white space and line terminators of String.prototype.trim)
// is the set the back end trims notes with.
const isTrimmedNote = (note) => note === note.trim();

const entryKeys = {
  schemaVersion: literal(2),
  id: RecordIdentifier,
  mode: enumeration(MODES),
  session: strictObject({ kind: enumeration(MODES), id: RecordIdentifier }).nullable(),
  recordedAtMs: EpochMs,
  timeZone: TimeZoneName,
};
const linkMatchesMode = (entry) => entry.session === null || entry.session.kind === entry.mode;
const LogEntry = unionBy('kind', [
  strictObject({ ...entryKeys, kind: literal('weight'), value: number().positive(), unit: enumeration(UNITS) })
    .refine(weightFits),
  strictObject({ ...entryKeys, kind: literal('note'), text: text().min(1).max(2000).refine(isTrimmedNote) }),
]).refine(linkMatchesMode);

const DATE_PATTERN = /^(19[7-9][0-9]|20[0-9][0-9])-[0-9]{2}-[0-9]{2}$/;
/** A YYYY-MM-DD text from 1970 to 2099 that reads back unchanged as a calendar date. */
export function isLogDate(value) {
  if (typeof value !== 'string' || !DATE_PATTERN.test(value)) return false;
  try {
    return Temporal.PlainDate.from(value, { overflow: 'reject' }).toString() === value;
  } catch {
    return false;
  }
}

export const DailyLog = strictObject({
  id: RecordIdentifier,
  date: text().refine(isLogDate),
  timeZone: TimeZoneName,
  weight: strictObject({ value: number().positive(), unit: enumeration(UNITS) }).refine(weightFits).nullable(),
  followedPlan: boolean().nullable(),
}).refine((log) => log.weight !== null || log.followedPlan !== null);

const Document = strictObject({
  schemaVersion: literal(3),
  dailySessions: array(DailySession).max(MAX_SESSIONS),
  fastingSessions: array(FastingSession).max(MAX_SESSIONS),
  entries: array(LogEntry).max(MAX_RECORDS),
  dailyLogs: array(DailyLog).max(MAX_RECORDS),
});

const distinct = (values) => new Set(values).size === values.length;

/**
 * Unique ids, non-overlapping sessions across both modes, one log per date,
 * and links that name a session of their mode within its recorded interval.
 */
const count = (...lists) => lists.reduce((sum, list) => sum + (Array.isArray(list) ? list.length : 0), 0);

/**
 * Whether the records hold no more sessions, and no more entries and daily
 * logs together, than a log may; lists that are missing count as empty (the
 * document's other rules refuse them).
 */
export function withinRecordLimits(records) {
  return count(records?.dailySessions, records?.fastingSessions) <= MAX_SESSIONS
    && count(records?.entries, records?.dailyLogs) <= MAX_RECORDS;
}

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

/** The document as the rules read it (a new value), or null. */
export function readLogDocument(records) {
  const parsed = Document.safeParse(records);
  return parsed.success && consistent(parsed.data) ? parsed.data : null;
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

function liesAfter(document, now) {
  const sessions = [...document.dailySessions, ...document.fastingSessions];
  return sessions.some((session) => session.startedAtMs > now || (session.status === 'ended' && session.endedAtMs > now))
    || document.entries.some((entry) => entry.recordedAtMs > now)
    || document.dailyLogs.some((log) => log.date > localDate(now, log.timeZone));
}

/**
 * The document as the rules read it, or null when `now` is no time, the
 * records break the rules, or anything in them lies after `now`.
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

/** A reply of `logging_request` under the page's rules (a new value), or null. */
export function readReply(reply) {
  const parsed = Reply.safeParse(reply);
  return parsed.success ? parsed.data : null;
}
