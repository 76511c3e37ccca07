// The private log from the real page: logging_request through the page's
// bridge with the exact reply shapes, and the locks that come from the
// desktop. logind (dbusmock's, on the private bus, which stands in for the
// system bus here) reports sleep and a session lock; the page reloads; the
// window closes. "Locks" is what an outsider sees: the lease the page holds
// answers "locked", the page hears "logging-invalidated", and the vault row
// in records.sqlite gets a new epoch. Run by harness.mjs.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { eventually, openAppPage, sleep, startLogind, windowCount } from './window_checks.mjs';

export const windowManager = true;

const PASSPHRASE = 'correct horse battery staple';
// Revisions are 128 random bits in the form of a UUID; leases are version 4 UUIDs.
const RECORD_ID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;
const LEASE = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const REPLY_MEMBERS = ['state', 'revision', 'records', 'lease'];
const EMPTY_LOG = { dailyLogs: [], dailySessions: [], entries: [], fastingSessions: [], schemaVersion: 3 };
const MANAGER = '/org/freedesktop/login1';
const SESSION = '/org/freedesktop/login1/session/c1';
// Argon2id makes enrol and unlock slow on a loaded machine.
const SLOW_MS = 60000;

// One request through the page's bridge, as the page's invokeCommand makes
// it: {ok, value} or {ok: false, type, error}. The value comes back as the
// page's own JSON text of it: WebDriver does not keep the order of members.
async function logging(page, request) {
  const answer = await page.executeAsync(
    `const done = arguments[arguments.length - 1];
     window.__orvane_shell.invoke('logging_request', { request: arguments[0] }).then(
       (value) => done({ ok: true, text: JSON.stringify(value) }),
       (error) => done({ ok: false, type: typeof error, error }));`,
    [JSON.stringify(request)],
  );
  return answer.ok ? { ok: true, value: JSON.parse(answer.text) } : answer;
}

async function reply(page, request) {
  const answer = await logging(page, request);
  assert.equal(answer.ok, true, `${request.op}: ${JSON.stringify(answer)}`);
  assert.deepEqual(Object.keys(answer.value), REPLY_MEMBERS, `${request.op}: members in order`);
  return answer.value;
}

async function refusal(page, request) {
  const answer = await logging(page, request);
  assert.equal(answer.ok, false, `${request.op}: ${JSON.stringify(answer)}`);
  assert.equal(answer.type, 'string', `${request.op}: the page sees the bare error text`);
  return answer.error;
}

// The vault row's epoch as another reader of records.sqlite sees it.
function epoch(desktop) {
  const file = path.join(desktop.env.XDG_DATA_HOME, 'app.orvane.desktop', 'logging', 'records.sqlite');
  const read = spawnSync('python3', ['-c', `import sqlite3, sys
db = sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True, timeout=30)
print(db.execute('SELECT epoch FROM record_vault WHERE id=1').fetchone()[0])`, file], { encoding: 'utf8' });
  assert.equal(read.status, 0, read.stderr);
  return read.stdout.trim();
}

// Counts the page's "logging-invalidated" events from now on; resolves once
// the back end has the listener.
async function listen(page) {
  const listening = await page.executeAsync(
    `const done = arguments[arguments.length - 1];
     const shell = window.__orvane_shell;
     window.__invalidations = 0;
     const handler = shell.addCallback(() => { window.__invalidations += 1; });
     shell.invoke('plugin:event|listen', { event: 'logging-invalidated', target: { kind: 'Any' }, handler })
       .then(() => done(true), (error) => done(String(error)));`,
  );
  assert.equal(listening, true);
}

const invalidations = (page) => page.execute('return window.__invalidations;');

// An unlocked log and its lease, from whatever state the log is in.
async function unlocked(page) {
  const status = await reply(page, { op: 'status' });
  const opened = status.state === 'off'
    ? await reply(page, { op: 'enroll', expected: status.revision, secret: PASSPHRASE, consent: true })
    : await reply(page, { op: 'unlock', expected: status.revision, secret: PASSPHRASE });
  assert.equal(opened.state, 'unlocked');
  await reply(page, { op: 'touch', lease: opened.lease });
  return opened.lease;
}

// What an outside lock must leave: the page heard it, the row has a new
// epoch, and the page's lease is dead.
async function expectLocked(desktop, page, lease, epochBefore, what) {
  await eventually(`${what}: the page hearing "logging-invalidated"`, async () => (await invalidations(page)) >= 1,
    SLOW_MS);
  // The locker rotates the epoch on its own, before any request asks.
  await eventually(`${what}: a new epoch in records.sqlite`, () => epoch(desktop) !== epochBefore, SLOW_MS);
  assert.equal(await refusal(page, { op: 'touch', lease }), 'locked', what);
  assert.equal((await reply(page, { op: 'status' })).state, 'locked', what);
}

// Unlocks, then `lock` must lock the log as seen from outside.
async function checkOutsideLock(desktop, page, what, lock) {
  const lease = await unlocked(page);
  const before = epoch(desktop);
  await listen(page);
  await lock();
  await expectLocked(desktop, page, lease, before, what);
}

function send(sent) {
  assert.equal(sent.status, 0, sent.stderr);
}

// A note written a minute ago, in a document the back end accepts.
function oneNote() {
  return {
    ...EMPTY_LOG,
    entries: [{
      schemaVersion: 2,
      id: '0000002a-0000-4000-8000-000000000000',
      mode: 'daily-window',
      session: null,
      recordedAtMs: Date.now() - 60000,
      timeZone: 'UTC',
      kind: 'note',
      text: 'ate well',
    }],
  };
}

const bridgeReady = 'return Boolean(window.__orvane_shell);';

export async function run(desktop) {
  if (!desktop.windowManager) throw new Error('these checks need a window manager (openbox)');
  // Found as GNOME's programs find it: not by process, not by id.
  const { logind, mock } = await startLogind(desktop, { auto: true });
  const page = await openAppPage(desktop, bridgeReady);
  const socket = path.join(desktop.env.XDG_RUNTIME_DIR, 'app.orvane.desktop.sock');
  let stillOpen = null;

  await desktop.step('status, enroll, save, lock and unlock answer their exact replies through the bridge', async () => {
    const status = await reply(page, { op: 'status' });
    assert.deepEqual(status, { state: 'off', revision: status.revision, records: null, lease: null });
    assert.match(status.revision, RECORD_ID);

    assert.equal(await refusal(page, { op: 'enroll', expected: status.revision, secret: PASSPHRASE, consent: false }),
      'denied');
    assert.equal(await refusal(page, { op: 'Status' }), 'invalid-data');
    const enrolled = await reply(page, { op: 'enroll', expected: status.revision, secret: PASSPHRASE, consent: true });
    assert.match(enrolled.lease, LEASE);
    assert.deepEqual(enrolled, { state: 'unlocked', revision: enrolled.revision, records: EMPTY_LOG, lease: enrolled.lease });
    assert.notEqual(enrolled.revision, status.revision);

    const note = oneNote();
    const saved = await reply(page, { op: 'save', expected: enrolled.revision, lease: enrolled.lease, records: note });
    assert.deepEqual(saved, { state: 'unlocked', revision: saved.revision, records: note, lease: enrolled.lease });
    assert.notEqual(saved.revision, enrolled.revision);
    assert.equal(await refusal(page, { op: 'save', expected: enrolled.revision, lease: enrolled.lease, records: note }),
      'conflict');

    const before = epoch(desktop);
    const locked = await reply(page, { op: 'lock' });
    assert.deepEqual(locked, { state: 'locked', revision: saved.revision, records: null, lease: null });
    assert.notEqual(epoch(desktop), before);
    assert.equal(await refusal(page, { op: 'touch', lease: enrolled.lease }), 'locked');

    assert.equal(await refusal(page, { op: 'unlock', expected: locked.revision, secret: 'a wrong passphrase' }),
      'authentication');
    const opened = await reply(page, { op: 'unlock', expected: locked.revision, secret: PASSPHRASE });
    assert.deepEqual(opened, { state: 'unlocked', revision: opened.revision, records: note, lease: opened.lease });
    assert.notEqual(opened.revision, locked.revision);
    assert.match(opened.lease, LEASE);
    assert.notEqual(opened.lease, enrolled.lease);
    assert.deepEqual(await reply(page, { op: 'touch', lease: opened.lease }),
      { state: 'locked', revision: opened.revision, records: null, lease: null });
    stillOpen = opened.lease;
  });

  await desktop.step("our session's Unlock signal and LockedHint off leave the log open", async () => {
    // The first step left the log unlocked; its lease saves an unlock.
    const lease = stillOpen ?? (await unlocked(page));
    const before = epoch(desktop);
    await listen(page);
    send(mock(SESSION, 'EmitSignal', 'org.freedesktop.login1.Session', 'Unlock', '', '[]'));
    send(mock(SESSION, 'UpdateProperties', 'org.freedesktop.login1.Session', "{'LockedHint': <false>}"));
    // Nothing to wait for but time: a wrong lock would show up within it.
    await sleep(2000);
    assert.equal(await invalidations(page), 0);
    await reply(page, { op: 'touch', lease });
    assert.equal(epoch(desktop), before);
  });

  await desktop.step("logind's PrepareForSleep(true) locks the log", async () => {
    await checkOutsideLock(desktop, page, 'sleep', () =>
      send(mock(MANAGER, 'EmitSignal', 'org.freedesktop.login1.Manager', 'PrepareForSleep', 'b', '[<true>]')));
  });

  await desktop.step("our session's Lock signal locks the log", async () => {
    await checkOutsideLock(desktop, page, 'session lock', () =>
      send(mock(SESSION, 'EmitSignal', 'org.freedesktop.login1.Session', 'Lock', '', '[]')));
  });

  await desktop.step('the desktop setting LockedHint on our session locks the log', async () => {
    await checkOutsideLock(desktop, page, 'locked hint', () =>
      send(desktop.x('gdbus', ['call', '--system', '--dest', 'org.freedesktop.login1', '--object-path', SESSION,
        '--method', 'org.freedesktop.login1.Session.SetLockedHint', 'true'])));
  });

  await desktop.step('a page reload locks the log', async () => {
    const lease = await unlocked(page);
    const before = epoch(desktop);
    // WebDriver's refresh answers once the new page has loaded.
    await page.request('POST', '/refresh', {});
    await eventually('a new epoch in records.sqlite', () => epoch(desktop) !== before, SLOW_MS);
    assert.equal(await refusal(page, { op: 'touch', lease }), 'locked');
  });

  await desktop.step('closing the window with "background" on hides it and locks the log', async () => {
    const stored = await page.invoke('set_desktop_options',
      { options: { background: true, notifications: true, autostart: false } });
    assert.equal(stored.ok, true, JSON.stringify(stored));
    await checkOutsideLock(desktop, page, 'close to the tray', () => send(desktop.x('wmctrl', ['-c', 'Orvane'])));
    await eventually('the window hiding', () => windowCount(desktop) === 0);
  });

  await desktop.step('closing the window with "background" off ends the program and locks the log', async () => {
    const shown = await desktop.launch([]);  // a second launch shows the hidden window
    assert.equal(shown.code, 0, shown.output);
    await eventually('the window showing again', () => windowCount(desktop) === 1);
    const stored = await page.invoke('set_desktop_options',
      { options: { background: false, notifications: true, autostart: false } });
    assert.equal(stored.ok, true, JSON.stringify(stored));
    await unlocked(page);
    const before = epoch(desktop);
    send(desktop.x('wmctrl', ['-c', 'Orvane']));
    // A clean exit takes the instance socket away, last.
    await eventually('the program ending', () => !fs.existsSync(socket), SLOW_MS);
    assert.notEqual(epoch(desktop), before);
  });

  logind.kill('SIGTERM');
}
