// The real program's memory after a lock: enrolled with a random
// passphrase, a note with a random text saved, then locked; 2 s later the
// program's own process (not its web process) is searched region by region
// and the copies are printed by who holds them. The page makes both texts
// and sends the requests itself: through WebDriver they would pass the
// automation channel, whose copies are not the program's. WebDriver gets
// them back reversed, which matches neither. Run by harness.mjs.

import assert from 'node:assert/strict';

import { countCopies, programPid } from './process_memory.mjs';
import { openAppPage, sleep, startLogind } from './window_checks.mjs';

export const windowManager = true;

const ENROL_AND_SAVE = `
  const done = arguments[arguments.length - 1];
  const random = () => [...crypto.getRandomValues(new Uint8Array(40))]
    .map((byte) => 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789'[byte % 62]).join('');
  const ask = async (request) => JSON.parse(JSON.stringify(
    await window.__orvane_shell.invoke('logging_request', { request: JSON.stringify(request) })));
  (async () => {
    const passphrase = random();
    const note = random();
    const status = await ask({ op: 'status' });
    const enrolled = await ask({ op: 'enroll', expected: status.revision, secret: passphrase, consent: true });
    const records = { dailyLogs: [], dailySessions: [], fastingSessions: [], schemaVersion: 3, entries: [{
      schemaVersion: 2, id: '0000002a-0000-4000-8000-000000000000', mode: 'daily-window', session: null,
      recordedAtMs: Date.now() - 60000, timeZone: 'UTC', kind: 'note', text: note }] };
    const saved = await ask({ op: 'save', expected: enrolled.revision, lease: enrolled.lease, records });
    const locked = await ask({ op: 'lock' });
    const reversed = (text) => [...text].reverse().join('');
    done({ ok: saved.state === 'unlocked' && locked.state === 'locked', passphrase: reversed(passphrase),
      note: reversed(note) });
  })().catch((error) => done({ ok: false, error: String(error) }));`;

const reversed = (text) => [...text].reverse().join('');

// glibc's heaps are the program's own and its libraries' (GLib's among
// them); JavaScriptCore and WebKit keep theirs elsewhere.
const GLIBC = ['glibc main heap', 'glibc thread arena', 'glibc mapped block'];

function report(what, { counts, searched }) {
  console.log(`# ${what}: regions searched ${JSON.stringify(searched)}`);
  for (const [name, count] of Object.entries(counts)) {
    console.log(`# ${what}: ${name}: ${count.total} ${JSON.stringify(count.byKind)}`);
    for (const line of count.lines) console.log(`#   ${line}`);
  }
}

export async function run(desktop) {
  await startLogind(desktop, { auto: true });
  const page = await openAppPage(desktop, 'return Boolean(window.__orvane_shell);');
  await desktop.step('after a lock, copies of the passphrase and a note in the program', async () => {
    const made = await page.executeAsync(ENROL_AND_SAVE);
    assert.equal(made.ok, true, JSON.stringify(made));
    const pid = programPid(desktop);
    assert.ok(pid, 'the program is not running');
    await sleep(2000);
    const started = Date.now();
    let found;
    try {
      found = countCopies(pid, { passphrase: reversed(made.passphrase), note: reversed(made.note) });
    } catch (error) {
      // Yama's ptrace scope 2 or 3 lets no test read another process's memory.
      if (error.code !== 'EACCES' && error.code !== 'EPERM') throw error;
      console.log(`note: the program's memory cannot be read here (${error.message}); nothing is checked`);
      return;
    }
    console.log(`# searched in ${Date.now() - started} ms`);
    report('locked', found);
    assert.ok(GLIBC.some((kind) => found.searched[kind] > 0), 'no region of glibc was found: the search is blind');
    for (const [name, count] of Object.entries(found.counts)) {
      const ours = count.lines.filter((line) => GLIBC.some((kind) => line.includes(` ${kind}`)));
      assert.deepEqual(ours, [], `copies of the ${name} in glibc's heaps after the lock`);
    }
  });
}
