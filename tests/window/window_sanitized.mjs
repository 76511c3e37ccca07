// The sanitizer build in a real window, with no tray host on the bus (the
// library's fallback there once faulted at start): the shipped program comes
// up, sets up its tray item and ends with 0 when its window is closed, and
// the test build loads the page and answers through the bridge. Any report
// of AddressSanitizer or UndefinedBehaviorSanitizer fails the test. Leak
// checking is off here: fontconfig and JavaScriptCore keep process-long
// allocations that LeakSanitizer reports at every exit, and their stacks
// cannot be told apart from ours without a full unwind on every allocation,
// which slows the start past any sensible wait. (The C++ suites keep leak
// checking on.) Run by harness.mjs with the shipped program's path in
// ORVANE_SHIPPED_PROGRAM.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import { eventually, startPrimary, trayMenu, windowCount } from './window_checks.mjs';

export const windowManager = true;

const WATCHER = 'org.kde.StatusNotifierWatcher';

// Reports go to files (one per process), so that a fault in a process the
// driver started is seen too.
function useSanitizerLogs(desktop) {
  const dir = path.join(desktop.root, 'sanitizer');
  fs.mkdirSync(dir, { recursive: true });
  desktop.env.ASAN_OPTIONS = `halt_on_error=1:detect_leaks=0:log_path=${path.join(dir, 'asan')}`;
  desktop.env.UBSAN_OPTIONS = `halt_on_error=1:print_stacktrace=1:log_path=${path.join(dir, 'ubsan')}`;
  const check = () => {
    const reports = fs.readdirSync(dir).map((file) => fs.readFileSync(path.join(dir, file), 'utf8'));
    for (const file of fs.readdirSync(dir)) fs.rmSync(path.join(dir, file));
    assert.equal(reports.length, 0, `sanitizer reports:\n${reports.join('\n')}`);
  };
  // A report explains a failure better than the wait it made time out.
  return async (fn) => {
    try {
      await fn();
    } finally {
      check();
    }
  };
}

function noTrayHost(desktop) {
  const owner = desktop.x('gdbus', ['call', '--session', '--dest', 'org.freedesktop.DBus',
    '--object-path', '/org/freedesktop/DBus', '--method', 'org.freedesktop.DBus.NameHasOwner', WATCHER]);
  assert.equal(owner.status, 0, owner.stderr);
  assert.equal(owner.stdout.trim(), '(false,)', 'a tray host is on the bus');
}

// Processes of this run (the harness marks them) running `binary`.
function runningCopies(desktop, binary) {
  const marker = `ORVANE_WINDOW_HARNESS_RUN=${desktop.env.ORVANE_WINDOW_HARNESS_RUN}`;
  const wanted = fs.realpathSync(binary);
  const found = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (fs.readlinkSync(`/proc/${entry}/exe`) !== wanted) continue;
      const environ = fs.readFileSync(`/proc/${entry}/environ`, 'latin1').split('\0');
      if (environ.includes(marker)) found.push(Number(entry));
    } catch {}
  }
  return found;
}

export async function run(desktop) {
  if (!desktop.windowManager) throw new Error('these checks need a window manager (openbox)');
  const shipped = process.env.ORVANE_SHIPPED_PROGRAM;
  if (!shipped) throw new Error('ORVANE_SHIPPED_PROGRAM is not set');
  const checked = useSanitizerLogs(desktop);

  await desktop.step('the shipped program starts without a tray host and ends with 0 on close', () => checked(async () => {
    noTrayHost(desktop);
    const primary = await startPrimary(desktop, {}, { binary: shipped, timeoutMs: 60000 });
    try {
      await eventually('the tray item on the bus', () => {
        if (primary.ended) throw new Error(`the program ended: ${JSON.stringify(primary.ended)}`);
        try {
          return trayMenu(desktop, primary.pid).labels.length === 2;
        } catch {
          return false;
        }
      }, 30000);
      assert.equal(desktop.x('wmctrl', ['-c', 'Orvane']).status, 0);
      const result = await primary.exited;
      assert.equal(result.signal, null, result.output);
      assert.equal(result.code, 0, result.output);
    } finally {
      primary.kill('SIGKILL');  // when a check failed first; the next step needs the instance free
      await primary.exited;
    }
  }));

  await desktop.step('the test build loads the page and answers through the bridge', () => checked(async () => {
    noTrayHost(desktop);
    const page = await desktop.session();
    await page.navigate('clock://localhost/index.html');
    await eventually('the page loading', async () =>
      (await page.execute('return document.readyState')) === 'complete', 30000);
    assert.equal(await page.title(), 'Orvane');
    const zone = await page.invoke('system_time_zone');
    assert.equal(zone.ok, true, JSON.stringify(zone));
    // A 20 MB argument crosses the bridge, is refused by the store's check,
    // and the page's strings are freed by the engine without a report.
    const large = await page.executeAsync(
      `const done = arguments[arguments.length - 1];
       const data = { schemaVersion: 1, filler: 'x'.repeat(20 * 1024 * 1024) };
       window.__orvane_shell.invoke('commit_state', { expected: 'empty', data }).then(
         (value) => done({ ok: true, value }), (error) => done({ ok: false, error }));`);
    assert.deepEqual(large, { ok: false, error: 'invalid-data' });
    await page.execute('window.gc?.(); return true;');
    const after = await page.invoke('system_time_zone');
    assert.equal(after.ok, true, JSON.stringify(after));
    assert.equal(windowCount(desktop), 1);
    // quit_app ends the program, so the driver may lose the script's answer;
    // the program's end is what counts.
    try {
      await page.execute("window.__orvane_shell.invoke('quit_app', {}).catch(() => {}); return true;");
    } catch {}
    await eventually('the test build ending', () => runningCopies(desktop, desktop.program).length === 0,
      30000);
  }));
}
