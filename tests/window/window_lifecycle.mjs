// The program as a user starts it (no WebDriver): one running instance per
// user with or without a session bus, the command line answered the same
// while one runs, recovery after the running instance was killed, the web
// view's private data folder, a window-manager close ending the program
// with 0, refusing to start when the single-instance guard cannot be set
// up, and naming a --display that cannot be opened. Run by harness.mjs.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import { eventually, sleep, startPrimary, windowCount } from './window_checks.mjs';

export const windowManager = true;

const IDENTIFIER = 'app.orvane.desktop';

// A private runtime folder of its own for one launch.
function freshRuntime(desktop, name, mode = 0o700) {
  const dir = path.join(desktop.root, name);
  fs.mkdirSync(dir, { mode });
  fs.chmodSync(dir, mode);
  return dir;
}

// The launch must end by itself with 1 and say why, leaving no window.
async function expectRefusal(desktop, runtime, reason) {
  const result = await desktop.launch([], { env: { XDG_RUNTIME_DIR: runtime } });
  assert.equal(result.code, 1, `exit ${result.code} ${result.signal ?? ''}: ${result.output}`);
  assert.match(result.output, reason);
  assert.match(result.output, /not starting/);
  assert.equal(windowCount(desktop), 0, 'the refused launch left a window');
}

async function expectHandOver(desktop, env = {}) {
  const second = await desktop.launch([], { env });
  assert.equal(second.code, 0, `second launch: exit ${second.code} ${second.signal ?? ''}: ${second.output}`);
  assert.equal(windowCount(desktop), 1, 'the second launch left a window');
}

export async function run(desktop) {
  if (!desktop.windowManager) throw new Error('these checks need a window manager (openbox)');
  const runtime = desktop.env.XDG_RUNTIME_DIR;
  const socket = path.join(runtime, `${IDENTIFIER}.sock`);

  await desktop.step('a second launch hands over and exits 0 before making a window', async () => {
    const primary = await startPrimary(desktop);
    await expectHandOver(desktop);
    await expectHandOver(desktop);
    primary.kill('SIGKILL');
    await primary.exited;
  });

  await desktop.step('with an instance running, the command line is answered as without one', async () => {
    const primary = await startPrimary(desktop);
    const answers = [
      [['--help'], 0, /^Usage: orvane \[--help \| --version\] \[GTK option\.\.\.\]\n/],
      [['--version'], 0, /^Orvane \d+\.\d+\.\d+\n$/],
      [['--bogus'], 2, /^orvane: unknown option --bogus; see orvane --help\n$/],
      [['--help', '--bogus'], 2, /^orvane: unknown option --bogus; see orvane --help\n$/],
      [['--display=:77', '--version'], 0, /^Orvane \d+\.\d+\.\d+\n$/],
      [['--display', desktop.env.DISPLAY], 0, null],  // GTK's own option: handed over
    ];
    for (const [args, code, output] of answers) {
      const result = await desktop.launch(args);
      assert.equal(result.code, code, `${args.join(' ')}: exit ${result.code} ${result.signal ?? ''}: ${result.output}`);
      if (output) assert.match(result.output, output, args.join(' '));
    }
    assert.equal(windowCount(desktop), 1, 'an answer left a window');
    assert.equal(primary.ended, null, 'the running instance ended');
    primary.kill('SIGKILL');
    await primary.exited;
  });

  await desktop.step("GTK's --display opens the window and the page on that display", async () => {
    // The environment names no display: the page's process must learn it too.
    const primary = desktop.start(['--display', desktop.env.DISPLAY], { env: { DISPLAY: '' } });
    primary.exited.then((result) => (primary.ended = result));
    await eventually('the window appearing', () => windowCount(desktop) === 1);
    await sleep(3000);
    assert.equal(primary.ended, undefined, `the program ended: ${JSON.stringify(primary.ended)}`);
    primary.kill('SIGKILL');
    await primary.exited;
  });

  await desktop.step('the web view keeps its data in a private folder of the program', async () => {
    const dataDir = path.join(desktop.env.XDG_DATA_HOME, IDENTIFIER);
    for (const dir of [dataDir, path.join(dataDir, 'webview')]) {
      const mode = fs.statSync(dir).mode & 0o777;
      assert.equal(mode.toString(8), '700', dir);
    }
    const lock = fs.statSync(path.join(runtime, `${IDENTIFIER}.lock`));
    assert.equal((lock.mode & 0o777).toString(8), '600');
  });

  await desktop.step('after the running instance was killed, the next launch takes over', async () => {
    assert.ok(fs.existsSync(socket), 'a killed instance leaves its socket behind');
    const primary = await startPrimary(desktop);
    await expectHandOver(desktop);
    primary.kill('SIGKILL');
    await primary.exited;
  });

  await desktop.step('one instance also without a session bus', async () => {
    const noBus = { DBUS_SESSION_BUS_ADDRESS: `unix:path=${path.join(desktop.root, 'no-bus')}` };
    const primary = await startPrimary(desktop, noBus);
    await expectHandOver(desktop, noBus);
    primary.kill('SIGKILL');
    await primary.exited;
  });

  await desktop.step('a --display that cannot be opened is named, though DISPLAY names a running one', async () => {
    for (const args of [['--display', ':77'], ['--display=:77']]) {
      const result = await desktop.launch(args);
      assert.equal(result.code, 1, `${args.join(' ')}: exit ${result.code} ${result.signal ?? ''}: ${result.output}`);
      assert.match(result.output, /orvane: could not open the display :77 \(from --display\); /);
      assert.equal(windowCount(desktop), 0, 'the refused launch left a window');
    }
  });

  await desktop.step('a runtime folder that others may read stops the program with 1', async () => {
    const shared = freshRuntime(desktop, 'shared-runtime', 0o755);
    await expectRefusal(desktop, shared, /runtime folder \S*shared-runtime has mode 0755, not 0700/);
    assert.deepEqual(fs.readdirSync(shared), [], 'the refused launch left files in the folder');
  });

  await desktop.step('a symbolic link at the name of the lock stops the program with 1', async () => {
    const planted = freshRuntime(desktop, 'planted-runtime');
    const target = path.join(desktop.root, 'planted-target');
    fs.symlinkSync(target, path.join(planted, `${IDENTIFIER}.lock`));
    await expectRefusal(desktop, planted, /lock \S+\.lock is a symbolic link/);
    assert.ok(!fs.existsSync(target), 'the lock was created through the link');
  });

  await desktop.step('closing the window through the window manager ends the program with 0', async () => {
    const primary = await startPrimary(desktop);
    const closed = desktop.x('wmctrl', ['-c', 'Orvane']);
    assert.equal(closed.status, 0, closed.stderr);
    const result = await Promise.race([primary.exited, sleep(10000).then(() => null)]);
    assert.ok(result, 'the program kept running after its window was closed');
    assert.equal(result.signal, null);
    assert.equal(result.code, 0, result.output);
    assert.ok(!fs.existsSync(socket), 'the socket was left behind after a clean exit');
  });
}
