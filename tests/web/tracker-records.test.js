// The tracker's own checks of what the back end answers: the reply shapes,
// the log document's rules, what lies after now, the local date and the
// passphrase test.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { localDate, readReply, storableRecords } from '../../web/src/logging/log-records.js';
import { isAcceptablePassphrase } from '../../web/src/logging/passphrase.js';
import { largestLog } from './fixtures/largest-log.js';

const NOW = Date.UTC(2024, 5, 15, 12, 0, 0);
const HOUR = 3_600_000;
const ID = (n) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;
const SCHEDULE = { schemaVersion: 1, eatingStart: '12:00', eatingEnd: '20:00', timeZonePolicy: 'follow-device', enabled: true };
const fasting = (id, startedAtMs, endedAtMs) => (endedAtMs === undefined
  ? { schemaVersion: 1, id, startedAtMs, timeZone: 'UTC', status: 'recording' }
  : { schemaVersion: 1, id, startedAtMs, timeZone: 'UTC', status: 'ended', endedAtMs });
const daily = (id, startedAtMs, endedAtMs) => ({ ...fasting(id, startedAtMs, endedAtMs), scheduleSnapshot: SCHEDULE });
const note = (id, recordedAtMs, text = 'Felt fine', session = null, mode = 'fasting-session') => ({
  schemaVersion: 2, id, mode, session, recordedAtMs, timeZone: 'UTC', kind: 'note', text,
});
const weighed = (id, value, unit) => ({
  schemaVersion: 2, id, mode: 'daily-window', session: null, recordedAtMs: NOW - HOUR, timeZone: 'UTC', kind: 'weight', value, unit,
});
const day = (id, date, change = {}) => ({ id, date, timeZone: 'UTC', weight: { value: 80, unit: 'kg' }, followedPlan: true, ...change });
const document = (change = {}) => ({ schemaVersion: 3, dailySessions: [], fastingSessions: [], entries: [], dailyLogs: [], ...change });
const UNLOCKED = (records, extra = {}) => ({ state: 'unlocked', revision: ID(90), records, lease: ID(91), ...extra });

describe('storableRecords', () => {
  // [case, document, whether it is storable at NOW]
  const cases = [
    ['an empty document', document(), true],
    ['every kind of record', document({
      dailySessions: [daily(ID(1), NOW - 30 * HOUR, NOW - 20 * HOUR)],
      fastingSessions: [fasting(ID(2), NOW - 10 * HOUR)],
      entries: [note(ID(3), NOW - HOUR, 'Line one\nline two', { kind: 'fasting-session', id: ID(2) }), weighed(ID(4), 2205, 'lb')],
      dailyLogs: [day(ID(5), '2024-06-15'), day(ID(6), '2024-06-14', { weight: null, followedPlan: false })],
    }), true],
    ['the all-f identifier in upper case, as a foreign archive may hold it', document({
      dailyLogs: [day('FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF', '2024-06-15')],
    }), true],
    ['the all-f identifier in mixed case', document({ dailyLogs: [day('ffffffff-FFFF-ffff-ffff-ffffffffffff', '2024-06-15')] }), true],
    ['a version-0 identifier', document({ dailyLogs: [day('00000000-0000-0000-8000-000000000001', '2024-06-15')] }), false],
    ['schema 2', { ...document(), schemaVersion: 2 }, false],
    ['an unknown key', { ...document(), extra: [] }, false],
    ['a daily log with neither weight nor plan', document({ dailyLogs: [day(ID(1), '2024-06-15', { weight: null, followedPlan: null })] }), false],
    ['1000 kg', document({ entries: [weighed(ID(1), 1000, 'kg')] }), true],
    ['1000.5 kg', document({ entries: [weighed(ID(1), 1000.5, 'kg')] }), false],
    ['a daily log of 2205.5 lb', document({ dailyLogs: [day(ID(1), '2024-06-15', { weight: { value: 2205.5, unit: 'lb' } })] }), false],
    ['a weight of 0', document({ entries: [weighed(ID(1), 0, 'kg')] }), false],
    ['a note with a trailing space', document({ entries: [note(ID(1), NOW, 'ok ')] }), false],
    ['a note of 2001 code units', document({ entries: [note(ID(1), NOW, 'x'.repeat(2001))] }), false],
    ['a note with a trailing U+0085', document({ entries: [note(ID(1), NOW, 'ok\u0085')] }), true],
    ['a link whose kind is not the mode', document({
      fastingSessions: [fasting(ID(2), NOW - HOUR)],
      entries: [note(ID(1), NOW, 'x', { kind: 'fasting-session', id: ID(2) }, 'daily-window')],
    }), false],
    ['a link to a session of the other list', document({
      dailySessions: [daily(ID(2), NOW - HOUR)],
      entries: [note(ID(1), NOW, 'x', { kind: 'fasting-session', id: ID(2) })],
    }), false],
    ['an entry after its session ended', document({
      fastingSessions: [fasting(ID(2), NOW - 2 * HOUR, NOW - HOUR)],
      entries: [note(ID(1), NOW - HOUR + 1, 'x', { kind: 'fasting-session', id: ID(2) })],
    }), false],
    ['an entry at its session\'s end', document({
      fastingSessions: [fasting(ID(2), NOW - 2 * HOUR, NOW - HOUR)],
      entries: [note(ID(1), NOW - HOUR, 'x', { kind: 'fasting-session', id: ID(2) })],
    }), true],
    ['overlapping sessions across modes', document({
      dailySessions: [daily(ID(1), NOW - 3 * HOUR, NOW - HOUR)],
      fastingSessions: [fasting(ID(2), NOW - 2 * HOUR, NOW - HOUR / 2)],
    }), false],
    ['touching sessions', document({
      dailySessions: [daily(ID(1), NOW - 3 * HOUR, NOW - HOUR)],
      fastingSessions: [fasting(ID(2), NOW - HOUR)],
    }), true],
    ['an ended session that ends at its start', document({ fastingSessions: [fasting(ID(1), NOW - HOUR, NOW - HOUR)] }), false],
    ['two sessions with one id', document({ dailySessions: [daily(ID(1), NOW - 3 * HOUR, NOW - 2 * HOUR)], fastingSessions: [fasting(ID(1), NOW - HOUR)] }), false],
    ['an entry and a daily log with one id', document({ entries: [note(ID(1), NOW)], dailyLogs: [day(ID(1), '2024-06-15')] }), false],
    ['a session and an entry with one id', document({ fastingSessions: [fasting(ID(1), NOW - HOUR)], entries: [note(ID(1), NOW)] }), true],
    ['two daily logs of one date', document({ dailyLogs: [day(ID(1), '2024-06-14'), day(ID(2), '2024-06-14')] }), false],
    ['the 30th of February', document({ dailyLogs: [day(ID(1), '2024-02-30')] }), false],
    ['the 29th of February of a leap year', document({ dailyLogs: [day(ID(1), '2024-02-29')] }), true],
    ['a date with a one-digit month', document({ dailyLogs: [day(ID(1), '2024-6-14')] }), false],
    ['a date before 1970', document({ dailyLogs: [day(ID(1), '1969-12-31')] }), false],
    ['a session that starts after now', document({ fastingSessions: [fasting(ID(1), NOW + 1)] }), false],
    ['a session that ends after now', document({ fastingSessions: [fasting(ID(1), NOW - HOUR, NOW + 1)] }), false],
    ['an entry recorded after now', document({ entries: [note(ID(1), NOW + 1)] }), false],
    ['tomorrow in the log\'s zone', document({ dailyLogs: [day(ID(1), '2024-06-16')] }), false],
    ['tomorrow in UTC but today in the log\'s zone', document({ dailyLogs: [day(ID(1), '2024-06-16', { timeZone: 'Pacific/Kiritimati' })] }), true],
    // Each record's shape, key by key.
    ['an ended session without its end', document({ fastingSessions: [{ ...fasting(ID(1), NOW - HOUR), status: 'ended' }] }), false],
    ['a recording session with an end', document({ fastingSessions: [{ ...fasting(ID(1), NOW - 2 * HOUR, NOW - HOUR), status: 'recording' }] }), false],
    ['a session of another status', document({ fastingSessions: [{ ...fasting(ID(1), NOW - HOUR), status: 'paused' }] }), false],
    ['a fasting session with a schedule', document({ fastingSessions: [{ ...fasting(ID(1), NOW - HOUR), scheduleSnapshot: SCHEDULE }] }), false],
    ['a daily session without its schedule', document({ dailySessions: [fasting(ID(1), NOW - HOUR)] }), false],
    ['a daily session whose schedule opens and closes at once', document({
      dailySessions: [{ ...daily(ID(1), NOW - HOUR), scheduleSnapshot: { ...SCHEDULE, eatingEnd: '12:00' } }],
    }), false],
    ['a start given as text', document({ fastingSessions: [{ ...fasting(ID(1), NOW - HOUR), startedAtMs: String(NOW - HOUR) }] }), false],
    ['a start with a fraction', document({ fastingSessions: [fasting(ID(1), NOW - HOUR - 0.5)] }), false],
    ['a session in a zone that does not exist', document({ fastingSessions: [{ ...fasting(ID(1), NOW - HOUR), timeZone: 'Mars/Olympus' }] }), false],
    ['a note with an extra key', document({ entries: [{ ...note(ID(1), NOW), value: 80 }] }), false],
    ['a weight with a text', document({ entries: [{ ...weighed(ID(1), 80, 'kg'), text: 'x' }] }), false],
    ['an entry of another kind', document({ entries: [{ ...note(ID(1), NOW), kind: 'photo' }] }), false],
    ['an entry of another mode', document({ entries: [note(ID(1), NOW, 'x', null, 'eating')] }), false],
    ['an empty note', document({ entries: [note(ID(1), NOW, '')] }), false],
    ['a weight in stones', document({ entries: [weighed(ID(1), 12, 'st')] }), false],
    ['a link with an extra key', document({
      fastingSessions: [fasting(ID(2), NOW - HOUR)],
      entries: [note(ID(1), NOW, 'x', { kind: 'fasting-session', id: ID(2), at: 0 })],
    }), false],
    ['a daily log whose plan is "yes"', document({ dailyLogs: [day(ID(1), '2024-06-15', { followedPlan: 'yes' })] }), false],
    ['a daily log whose weight has an extra key', document({
      dailyLogs: [day(ID(1), '2024-06-15', { weight: { value: 80, unit: 'kg', note: '' } })],
    }), false],
    ['a list that is an object', { ...document(), dailyLogs: {} }, false],
    ['a record that is a list', document({ dailyLogs: [[]] }), false],
    ['a document that is a list', [], false],
  ];
  for (const [why, records, storable] of cases) {
    test(`${why}: ${storable ? 'storable' : 'refused'}`, () => {
      assert.equal(storableRecords(records, NOW) !== null, storable);
    });
  }

  test('a clock that is no time refuses everything', () => {
    for (const now of [NaN, -1, 1.5, 4102444800000]) assert.equal(storableRecords(document(), now), null);
  });

  test('1000 sessions across both lists are the most', () => {
    const sessions = Array.from({ length: 1001 }, (_, index) => fasting(ID(index + 1), index * 10, index * 10 + 5));
    assert.notEqual(storableRecords(document({ fastingSessions: sessions.slice(0, 500), dailySessions: sessions.slice(500, 1000).map((s) => ({ ...s, scheduleSnapshot: SCHEDULE })) }), NOW), null);
    assert.equal(storableRecords(document({ fastingSessions: sessions.slice(0, 501), dailySessions: sessions.slice(501).map((s) => ({ ...s, scheduleSnapshot: SCHEDULE })) }), NOW), null);
  });
});

test('the largest log, its sessions and notes within the days the vault keeps, reads back whole as a new value', () => {
  const records = largestLog(NOW - 60_000, 'UTC', { sessionDays: 86 });
  const reply = readReply(UNLOCKED(records));
  assert.deepEqual(reply?.records, records);
  assert.notEqual(reply.records.entries[0], records.entries[0]);
  assert.notEqual(reply.records.dailySessions[0].scheduleSnapshot, records.dailySessions[0].scheduleSnapshot);
});

describe('readReply', () => {
  const LOCKED = { state: 'locked', revision: ID(90), records: null, lease: null };
  // [case, reply, accepted]
  const cases = [
    ['"off"', { ...LOCKED, state: 'off' }, true],
    ['"locked"', LOCKED, true],
    ['"locked" with a lease', { ...LOCKED, lease: ID(91) }, false],
    ['"locked" with records', { ...LOCKED, records: document() }, false],
    ['"locked" with a short revision', { ...LOCKED, revision: 'r1' }, false],
    ['"locked" with an extra key', { ...LOCKED, backup: '' }, false],
    ['another state', { ...LOCKED, state: 'open' }, false],
    ['not an object', 'locked', false],
    ['"unlocked"', UNLOCKED(document()), true],
    ['"unlocked" without records', UNLOCKED(null), false],
    ['"unlocked" with records of schema 2', UNLOCKED({ ...document(), schemaVersion: 2 }), false],
    ['"unlocked" with a lease that is no identifier', { ...UNLOCKED(document()), lease: 'x'.repeat(36) }, false],
    ['"unlocked" with a backup', UNLOCKED(document(), { backup: 'T1JWTkxPRw==' }), true],
    ['"unlocked" with a backup longer than the largest archive', UNLOCKED(document(), { backup: 'A'.repeat(44_739_245) }), false],
    ['"unlocked" with a preview', UNLOCKED(document(), { preview: { token: ID(92), sessions: 0, entries: 10000, expired: 11000, active: false } }), true],
    ['a preview with 10001 entries', UNLOCKED(document(), { preview: { token: ID(92), sessions: 0, entries: 10001, expired: 0, active: false } }), false],
    ['a preview with a fraction', UNLOCKED(document(), { preview: { token: ID(92), sessions: 0.5, entries: 0, expired: 0, active: false } }), false],
    ['a preview with an extra key', UNLOCKED(document(), { preview: { token: ID(92), sessions: 0, entries: 0, expired: 0, active: false, more: 1 } }), false],
  ];
  for (const [why, reply, accepted] of cases) {
    test(`${why}: ${accepted ? 'accepted' : 'refused'}`, () => {
      assert.equal(readReply(reply) !== null, accepted);
    });
  }

  test('an unlocked reply whose log holds the upper-case all-f identifier is accepted', () => {
    const records = document({ entries: [note('FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF', NOW)] });
    assert.deepEqual(readReply(UNLOCKED(records))?.records, records);
  });
});

describe('localDate', () => {
  const cases = [
    [Date.UTC(2024, 5, 15, 23, 30), 'UTC', 0, '2024-06-15'],
    [Date.UTC(2024, 5, 15, 23, 30), 'Europe/Berlin', 0, '2024-06-16'],
    [Date.UTC(2024, 5, 15, 3, 0), 'America/New_York', 0, '2024-06-14'],
    [Date.UTC(2024, 2, 1, 12, 0), 'UTC', 1, '2024-02-29'],
    [Date.UTC(2024, 5, 15, 12, 0), 'UTC', 89, '2024-03-18'],
  ];
  for (const [ms, zone, back, expected] of cases) {
    test(`${new Date(ms).toISOString()} in ${zone}, ${back} days back: ${expected}`, () => {
      assert.equal(localDate(ms, zone, back), expected);
    });
  }
});

describe('isAcceptablePassphrase', () => {
  const cases = [
    ['eleven letters', 'a'.repeat(11), false],
    ['twelve letters', 'a'.repeat(12), true],
    ['twelve spaces', ' '.repeat(12), false],
    ['eleven spaces and a letter', `${' '.repeat(11)}a`, true],
    ['twelve characters outside the BMP', '😀'.repeat(12), true],
    ['256 four-byte characters (1024 bytes)', '😀'.repeat(256), true],
    ['1025 bytes', `${'😀'.repeat(256)}a`, false],
    ['twelve U+FEFF (blank to the page\'s trim)', '\uFEFF'.repeat(12), false],
    ['twelve U+0085 (not blank to the page\'s trim)', '\u0085'.repeat(12), true],
    ['not a text', 123456789012, false],
  ];
  for (const [why, text, acceptable] of cases) {
    test(`${why}: ${acceptable ? 'acceptable' : 'refused'}`, () => {
      assert.equal(isAcceptablePassphrase(text), acceptable);
    });
  }
});
