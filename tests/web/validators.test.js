import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import {
  Identifier, MAX_BACKUP_LENGTH, Preferences, TimeZoneName, defaultPreferences,
  parseSettingsBackup, validateStoredDocument,
} from '../../web/src/schemas/index.js';
import { deviceTimeZone } from '../../web/src/device-time.js';
import { pruneSessions } from '../../web/src/settings/prune-sessions.js';
import {
  IDS, NOW, document, documentWithHistory, edited, endedSession, historyBackup, manyEndedSessions,
  preferences, recordingSession, settingsBackup,
} from './fixtures/documents.js';

const LAST_MS_OF_2099 = 4102444799999;
const withHistory = (sessions) => edited(documentWithHistory(), (d) => { d.sessions = sessions; });
const reasonOf = (result) => (result.ok ? 'ok' : result.reason);

describe('validateStoredDocument', () => {
  // [case, document, now, expected reason]
  const cases = [
    ['a document without history', document(), NOW, 'ok'],
    ['a document with an ended and a recording session', documentWithHistory(), NOW, 'ok'],
    ['no schedule and no zone', edited(document(), (d) => { d.preferences.schedule = null; d.preferences.lastKnownTimeZone = null; }), NOW, 'ok'],
    ['the default preferences', document({ preferences: defaultPreferences() }), NOW, 'ok'],

    // The clock of the page is checked first, and a future time is its own reason.
    ['now below 0', document(), -1, 'invalid-time'],
    ['now after 2099', document(), LAST_MS_OF_2099 + 1, 'invalid-time'],
    ['now at the last millisecond of 2099', document(), LAST_MS_OF_2099, 'ok'],
    ['now with a fraction', document(), NOW + 0.5, 'invalid-time'],
    ['now as text', document(), String(NOW), 'invalid-time'],
    ['now bad and the document bad too', { schemaVersion: 2 }, Number.NaN, 'invalid-time'],
    ['a session that starts at now', withHistory([recordingSession({ startedAtMs: NOW })]), NOW, 'ok'],
    ['a session that starts 1 ms after now', withHistory([recordingSession({ startedAtMs: NOW + 1 })]), NOW, 'invalid-time'],
    ['a session that ends at now', withHistory([endedSession({ endedAtMs: NOW })]), NOW, 'ok'],
    ['a session that ends 1 ms after now', withHistory([endedSession({ endedAtMs: NOW + 1 })]), NOW, 'invalid-time'],
    ['a future session that is also bad data', withHistory([recordingSession({ startedAtMs: NOW + 1, id: 'x' })]), NOW, 'invalid-data'],
    ['a session start after 2099', withHistory([recordingSession({ startedAtMs: LAST_MS_OF_2099 + 1 })]), LAST_MS_OF_2099, 'invalid-data'],

    // Strict objects at every depth.
    ['an unknown key at the top', document({ extra: 1 }), NOW, 'invalid-data'],
    ['an unknown key in preferences', edited(document(), (d) => { d.preferences.extra = null; }), NOW, 'invalid-data'],
    ['an unknown key in display', edited(document(), (d) => { d.preferences.display.extra = 'x'; }), NOW, 'invalid-data'],
    ['an unknown key in quiet hours', edited(document(), (d) => { d.preferences.sound.quietHours.extra = 1; }), NOW, 'invalid-data'],
    ['an unknown key in a session snapshot', withHistory([endedSession({ scheduleSnapshot: { ...endedSession().scheduleSnapshot, extra: true } })]), NOW, 'invalid-data'],
    ['a "__proto__" key from JSON', JSON.parse('{"schemaVersion":1,"preferences":' + JSON.stringify(preferences()) + ',"sessions":[],"__proto__":{}}'), NOW, 'invalid-data'],
    ['schedule missing rather than null', edited(document(), (d) => { delete d.preferences.schedule; }), NOW, 'invalid-data'],
    ['quiet hours missing rather than null', edited(document(), (d) => { delete d.preferences.sound.quietHours; }), NOW, 'invalid-data'],

    // Recording and ended shapes.
    ['a recording session with endedAtMs null', withHistory([recordingSession({ endedAtMs: null })]), NOW, 'invalid-data'],
    ['a recording session with an end', withHistory([recordingSession({ endedAtMs: NOW })]), NOW, 'invalid-data'],
    ['an ended session without endedAtMs', withHistory([edited(endedSession(), (s) => { delete s.endedAtMs; })]), NOW, 'invalid-data'],
    ['an ended session that ends when it starts', withHistory([endedSession({ endedAtMs: endedSession().startedAtMs })]), NOW, 'invalid-data'],
    ['a session of another status', withHistory([endedSession({ status: 'paused' })]), NOW, 'invalid-data'],

    // History and storage choices.
    ['sessions while history is off', document({ sessions: [endedSession()] }), NOW, 'invalid-data'],
    ['rememberSettings false without sessions', edited(document(), (d) => { d.preferences.storage.rememberSettings = false; }), NOW, 'invalid-data'],
    ['history on while rememberSettings is false', edited(documentWithHistory(), (d) => { d.preferences.storage.rememberSettings = false; }), NOW, 'invalid-data'],
    ['1000 sessions', withHistory(manyEndedSessions(1000)), NOW, 'ok'],
    ['1001 sessions', withHistory(manyEndedSessions(1001)), NOW, 'invalid-data'],

    // The sessions as one history: the array order does not matter, the start order does.
    ['sessions listed latest first', withHistory([recordingSession(), endedSession()]), NOW, 'ok'],
    ['an end equal to the next start', withHistory([endedSession(), recordingSession({ startedAtMs: endedSession().endedAtMs })]), NOW, 'ok'],
    ['an end 1 ms after the next start', withHistory([endedSession(), recordingSession({ startedAtMs: endedSession().endedAtMs - 1 })]), NOW, 'invalid-data'],
    ['a recording session followed by another', withHistory([recordingSession({ startedAtMs: Date.parse('2024-06-01T00:00:00Z') }), endedSession({ id: IDS.third, startedAtMs: Date.parse('2024-06-02T00:00:00Z'), endedAtMs: Date.parse('2024-06-02T01:00:00Z') })]), NOW, 'invalid-data'],
    ['two sessions with one id', withHistory([endedSession(), recordingSession({ id: IDS.first })]), NOW, 'invalid-data'],
    ['ids that differ only in letter case', withHistory([endedSession(), recordingSession({ id: IDS.first.toUpperCase() })]), NOW, 'ok'],

    // Values.
    ['schemaVersion 2', document({ schemaVersion: 2 }), NOW, 'invalid-data'],
    ['schemaVersion 256 in preferences', edited(document(), (d) => { d.preferences.schemaVersion = 256; }), NOW, 'invalid-data'],
    ['schemaVersion as text', document({ schemaVersion: '1' }), NOW, 'invalid-data'],
    ['volume 0', edited(document(), (d) => { d.preferences.sound.volume = 0; }), NOW, 'ok'],
    ['volume 1', edited(document(), (d) => { d.preferences.sound.volume = 1; }), NOW, 'ok'],
    ['volume 1.0000001', edited(document(), (d) => { d.preferences.sound.volume = 1.0000001; }), NOW, 'invalid-data'],
    ['volume -0.0000001', edited(document(), (d) => { d.preferences.sound.volume = -0.0000001; }), NOW, 'invalid-data'],
    ['an unknown tone', edited(document(), (d) => { d.preferences.sound.eatingStartTone = 'chime'; }), NOW, 'invalid-data'],
    ['a window that starts where it ends', edited(document(), (d) => { d.preferences.schedule.eatingEnd = '12:00'; }), NOW, 'invalid-data'],
    ['a snapshot that starts where it ends', withHistory([endedSession({ scheduleSnapshot: { ...endedSession().scheduleSnapshot, eatingEnd: '12:00' } })]), NOW, 'invalid-data'],
    ['a window past midnight', edited(document(), (d) => { d.preferences.schedule.eatingStart = '22:00'; d.preferences.schedule.eatingEnd = '06:00'; }), NOW, 'ok'],
    ['quiet hours that start where they end', edited(document(), (d) => { d.preferences.sound.quietHours.end = '22:00'; }), NOW, 'invalid-data'],
    ['another zone policy', edited(document(), (d) => { d.preferences.schedule.timeZonePolicy = 'fixed'; }), NOW, 'invalid-data'],
  ];
  for (const [name, doc, now, expected] of cases) {
    it(`${name} → ${expected}`, () => assert.equal(reasonOf(validateStoredDocument(doc, now)), expected));
  }

  it('answers the parsed document with its keys in schema order', () => {
    const shuffled = JSON.parse('{"sessions":[],"preferences":{"storage":{"historyEnabled":false,"rememberSettings":true},'
      + '"sound":{"quietHours":null,"volume":0.2,"fastingStartTone":"gentle-fall","eatingStartTone":"gentle-rise","enabled":false},'
      + '"display":{"theme":"system","timeFormat":"12-hour"},"lastKnownTimeZone":null,"schedule":null,"schemaVersion":1},"schemaVersion":1}');
    const result = validateStoredDocument(shuffled, NOW);
    assert.equal(result.ok, true);
    assert.equal(JSON.stringify(result.value), JSON.stringify(document({ preferences: defaultPreferences() })));
  });

  it('never throws, whatever it is given', () => {
    const odd = [undefined, null, 0, 'text', [], [1], { schemaVersion: 1 }, { schemaVersion: 1, preferences: null, sessions: null },
      { schemaVersion: 1, preferences: preferences(), sessions: [null, 5, 'x', []] },
      { schemaVersion: 1, preferences: { storage: 'x' }, sessions: [{ status: 'recording', endedAtMs: null }] }];
    for (const value of odd) assert.equal(validateStoredDocument(value, NOW).ok, false);
  });
});

// Where the page's rule and the back end's rule differ, each row names the
// back end's answer for the same input.
describe('rules where the page differs from the back end', () => {
  const withSessionId = (id) => withHistory([endedSession({ id })]);
  const cases = [
    ['a session id of 32 digits without hyphens (back end: accepted)', withSessionId(IDS.first.replaceAll('-', '')), 'invalid-data'],
    ['a session id in braces (back end: accepted)', withSessionId(`{${IDS.first}}`), 'invalid-data'],
    ['a session id in URN form (back end: accepted)', withSessionId(`urn:uuid:${IDS.first}`), 'invalid-data'],
    ['a session id of version 0 (back end: accepted)', withSessionId('3f1c2a9e-5b7d-0c8e-9a1f-2b3c4d5e6f70'), 'invalid-data'],
    ['a zone in other letter case (back end: refused)', edited(document(), (d) => { d.preferences.lastKnownTimeZone = 'europe/berlin'; }), 'ok'],
    ['a schema version written 1.0 (back end: refused)', JSON.parse(JSON.stringify(document()).replace('"schemaVersion":1,', '"schemaVersion":1.0,')), 'ok'],
    ['a start written with an exponent (back end: refused)', JSON.parse(JSON.stringify(withHistory([endedSession({ startedAtMs: 1718000000000 })])).replace('1718000000000', '1.718e12')), 'ok'],
  ];
  for (const [name, doc, expected] of cases) {
    it(`${name} → ${expected}`, () => assert.equal(reasonOf(validateStoredDocument(doc, NOW)), expected));
  }

  it('reports a future session as "invalid-time" where the back end only says no', () => {
    assert.equal(reasonOf(validateStoredDocument(withHistory([recordingSession({ startedAtMs: NOW + 1 })]), NOW)), 'invalid-time');
  });

  it('keeps "historyEnabled implies rememberSettings" inside the storage choices themselves', () => {
    const choices = { rememberSettings: false, historyEnabled: true };
    assert.equal(Preferences.safeParse(preferences({ storage: choices })).success, false);
    assert.equal(Preferences.safeParse(preferences({ storage: { rememberSettings: true, historyEnabled: true } })).success, true);
  });
});

describe('identifier rule', () => {
  const cases = [
    ['version 4, variant 8', '3f1c2a9e-5b7d-4c8e-8a1f-2b3c4d5e6f70', true],
    ['version 1', '3f1c2a9e-5b7d-1c8e-9a1f-2b3c4d5e6f70', true],
    ['version 8', '3f1c2a9e-5b7d-8c8e-ba1f-2b3c4d5e6f70', true],
    ['upper-case digits and variant B', '3F1C2A9E-5B7D-4C8E-BA1F-2B3C4D5E6F70', true],
    ['the nil identifier', '00000000-0000-0000-0000-000000000000', true],
    ['the all-f identifier in lower case', 'ffffffff-ffff-ffff-ffff-ffffffffffff', true],
    ['the all-f identifier in upper case', 'FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF', false],
    ['version 0', '3f1c2a9e-5b7d-0c8e-9a1f-2b3c4d5e6f70', false],
    ['version 9', '3f1c2a9e-5b7d-9c8e-9a1f-2b3c4d5e6f70', false],
    ['variant c', '3f1c2a9e-5b7d-4c8e-ca1f-2b3c4d5e6f70', false],
    ['variant 7', '3f1c2a9e-5b7d-4c8e-7a1f-2b3c4d5e6f70', false],
    ['32 digits without hyphens', '3f1c2a9e5b7d4c8e9a1f2b3c4d5e6f70', false],
    ['a letter outside a to f', '3f1c2a9e-5b7d-4c8e-9a1f-2b3c4d5e6f7g', false],
    ['a trailing newline', '3f1c2a9e-5b7d-4c8e-9a1f-2b3c4d5e6f70\n', false],
  ];
  for (const [name, id, accepted] of cases) {
    it(`${name} → ${accepted ? 'accepted' : 'refused'}`, () => assert.equal(Identifier.safeParse(id).success, accepted));
  }
});

describe('time-zone names', () => {
  const cases = [
    ['UTC', 'UTC', true],
    ['an exact name', 'America/New_York', true],
    ['a name in lower case', 'america/new_york', true],
    ['a name with a plus sign', 'Etc/GMT+5', true],
    ['a link name', 'Asia/Calcutta', true],
    ['the empty text', '', false],
    ['an offset', '+02:00', false],
    ['a name the library does not know', 'Mars/Olympus_Mons', false],
    ['a name with a space', 'America/New York', false],
    ['101 characters', `A${'a'.repeat(100)}`, false],
    ['not a text', 5, false],
  ];
  for (const [name, zone, accepted] of cases) {
    it(`${name} → ${accepted ? 'accepted' : 'refused'}`, () => assert.equal(TimeZoneName.safeParse(zone).success, accepted));
  }
});

describe('parseSettingsBackup', () => {
  const text = (value) => JSON.stringify(value);
  /** The text of a valid backup padded with spaces to exactly `length` code units. */
  const paddedTo = (length) => {
    const body = text(settingsBackup());
    return body + ' '.repeat(length - body.length);
  };
  // [case, text, now, expected reason]
  const cases = [
    ['a "settings" backup', text(settingsBackup()), NOW, 'ok'],
    ['a "settings-and-history" backup', text(historyBackup()), NOW, 'ok'],
    ['indented text', JSON.stringify(settingsBackup(), null, 2), NOW, 'ok'],

    // Size, in UTF-16 code units, before anything else.
    ['exactly 1,048,576 code units', paddedTo(MAX_BACKUP_LENGTH), NOW, 'ok'],
    ['1,048,577 code units', paddedTo(MAX_BACKUP_LENGTH + 1), NOW, 'too-large'],
    ['1,048,577 code units of no JSON and a bad clock', '{'.repeat(MAX_BACKUP_LENGTH + 1), -1, 'too-large'],
    ['1,048,576 code units that are more bytes in UTF-8', 'é'.repeat(MAX_BACKUP_LENGTH), NOW, 'invalid-format'],
    ['524,289 emoji: two code units each', '😀'.repeat(524_289), NOW, 'too-large'],

    ['now below 0', text(settingsBackup()), -1, 'invalid-time'],
    ['now with a fraction and a future backup', text(settingsBackup({ createdAtMs: NOW + 10 })), NOW + 0.5, 'invalid-time'],
    ['not JSON', '{"format":', NOW, 'invalid-format'],
    ['the empty text', '', NOW, 'invalid-format'],
    ['not a text at all', null, NOW, 'invalid-format'],

    // A version the page cannot read is told apart from a broken file.
    ['schemaVersion 2 with other keys wrong', text({ ...settingsBackup({ schemaVersion: 2 }), format: 'zip', extra: 1 }), NOW, 'unsupported-version'],
    ['schemaVersion as text', text(settingsBackup({ schemaVersion: '1' })), NOW, 'unsupported-version'],
    ['schemaVersion null', text(settingsBackup({ schemaVersion: null })), NOW, 'unsupported-version'],
    ['schemaVersion written 1.0', text(settingsBackup()).replace('"schemaVersion":1', '"schemaVersion":1.0'), NOW, 'ok'],
    ['no schemaVersion', text(edited(settingsBackup(), (b) => { delete b.schemaVersion; })), NOW, 'invalid-format'],
    ['a JSON array', '[1]', NOW, 'invalid-format'],
    ['JSON null', 'null', NOW, 'invalid-format'],
    ['a JSON number', '1', NOW, 'invalid-format'],

    ['another format', text(settingsBackup({ format: 'orvane' })), NOW, 'invalid-format'],
    ['an unknown kind', text(settingsBackup({ kind: 'history' })), NOW, 'invalid-format'],
    ['an unknown key at the top', text(settingsBackup({ note: 'x' })), NOW, 'invalid-format'],
    ['an unknown key in the display settings', text(edited(settingsBackup(), (b) => { b.settings.display.size = 'large'; })), NOW, 'invalid-format'],
    ['settings carrying storage', text(edited(settingsBackup(), (b) => { b.settings.storage = { rememberSettings: true, historyEnabled: false }; })), NOW, 'invalid-format'],
    ['settings carrying a schemaVersion', text(edited(settingsBackup(), (b) => { b.settings.schemaVersion = 1; })), NOW, 'invalid-format'],
    ['a "settings" backup with sessions', text(settingsBackup({ sessions: [] })), NOW, 'invalid-format'],
    ['a history backup without sessions', text(edited(historyBackup(), (b) => { delete b.sessions; })), NOW, 'invalid-format'],
    ['a history backup with a recording session', text(historyBackup({ sessions: [recordingSession()] })), NOW, 'invalid-format'],
    ['a history backup with 1001 sessions', text(historyBackup({ sessions: manyEndedSessions(1001) })), NOW, 'invalid-format'],
    ['a history backup with 1000 sessions', text(historyBackup({ sessions: manyEndedSessions(1000) })), NOW, 'ok'],
    ['a history backup with overlapping sessions', text(historyBackup({ sessions: [endedSession(), endedSession({ id: IDS.third, startedAtMs: endedSession().endedAtMs - 1, endedAtMs: endedSession().endedAtMs + 1 })] })), NOW, 'invalid-format'],

    // Times.
    ['createdAtMs at now', text(settingsBackup({ createdAtMs: NOW })), NOW, 'ok'],
    ['createdAtMs 1 ms after now', text(settingsBackup({ createdAtMs: NOW + 1 })), NOW, 'invalid-time'],
    ['createdAtMs after now in a broken file', text(settingsBackup({ createdAtMs: NOW + 1, kind: 'x' })), NOW, 'invalid-format'],
    ['a session that ends at createdAtMs', text(historyBackup({ sessions: [endedSession({ endedAtMs: settingsBackup().createdAtMs })] })), NOW, 'ok'],
    ['a session that ends after createdAtMs', text(historyBackup({ sessions: [endedSession({ endedAtMs: settingsBackup().createdAtMs + 1 })] })), NOW, 'invalid-format'],
  ];
  for (const [name, backupText, now, expected] of cases) {
    it(`${name} → ${expected}`, () => assert.equal(reasonOf(parseSettingsBackup(backupText, now)), expected));
  }

  it('answers the backup with its keys in schema order', () => {
    const backup = settingsBackup();
    const reversed = Object.fromEntries(Object.entries(backup).reverse());
    reversed.settings = Object.fromEntries(Object.entries(backup.settings).reverse());
    const result = parseSettingsBackup(text(reversed), NOW);
    assert.equal(result.ok, true);
    assert.deepEqual(Object.keys(result.value), ['format', 'schemaVersion', 'createdAtMs', 'settings', 'kind']);
    assert.deepEqual(Object.keys(result.value.settings), ['schedule', 'lastKnownTimeZone', 'display', 'sound']);
    assert.deepEqual(Object.keys(result.value.settings.sound), ['enabled', 'volume', 'eatingStartTone', 'fastingStartTone', 'quietHours']);
  });
});

describe('defaultPreferences', () => {
  it('answers valid preferences, a fresh value on every call', () => {
    const first = defaultPreferences();
    assert.equal(Preferences.safeParse(first).success, true);
    first.display.theme = 'dark';
    assert.equal(defaultPreferences().display.theme, 'system');
    assert.deepEqual(defaultPreferences().storage, { rememberSettings: true, historyEnabled: false });
  });
});

describe('pruneSessions', () => {
  const NINETY_DAYS_MS = 7_776_000_000;
  it('keeps what ended less than 90 days ago and every recording session, in order', () => {
    const kept = endedSession({ id: IDS.first, startedAtMs: NOW - NINETY_DAYS_MS - 10, endedAtMs: NOW - NINETY_DAYS_MS + 1 });
    const dropped = endedSession({ id: IDS.third, startedAtMs: NOW - NINETY_DAYS_MS - 20, endedAtMs: NOW - NINETY_DAYS_MS });
    const recording = recordingSession({ startedAtMs: NOW - 2 * NINETY_DAYS_MS });
    assert.deepEqual(pruneSessions([recording, dropped, kept], NOW), [recording, kept]);
    assert.deepEqual(pruneSessions([], NOW), []);
  });
});

describe('deviceTimeZone', () => {
  /** Runs `body` while the engine's date formatting reports `zone`. */
  function reporting(zone, body) {
    const original = Intl.DateTimeFormat;
    Intl.DateTimeFormat = function fake() {
      return { resolvedOptions: () => ({ timeZone: zone }) };
    };
    try {
      return body();
    } finally {
      Intl.DateTimeFormat = original;
    }
  }
  const cases = [['+00:00', 'UTC'], ['-00:00', 'UTC'], ['+05:30', '+05:30'], ['Asia/Calcutta', 'Asia/Calcutta'], ['Etc/Unknown', 'Etc/Unknown']];
  for (const [reported, expected] of cases) {
    it(`"${reported}" → "${expected}"`, () => assert.equal(reporting(reported, deviceTimeZone), expected));
  }
});

describe('the libraries under the schemas', () => {
  it('builds every schema jitless, so zod never probes `new Function` under the page policy', async () => {
    const { z } = await import('../../web/src/schemas/index.js');
    assert.equal(z.config().jitless, true);
  });

  it('runs the polyfill even where the engine has a Temporal of its own', async () => {
    const { execFileSync } = await import('node:child_process');
    const script = `globalThis.Temporal = { native: true };
      const { Temporal } = await import(${JSON.stringify(new URL('../../web/src/schemas/index.js', import.meta.url).href)});
      process.stdout.write(String(Temporal.native === true || Temporal === globalThis.Temporal));`;
    assert.equal(execFileSync(process.execPath, ['--input-type=module', '-e', script]).toString(), 'false');
  });
});
