// The program as a user starts it (no WebDriver): one running instance per
// user with or without a session bus, recovery after the running instance
// was killed, the web view's private data folder, and a window-manager close
// ending the program with 0. Run by harness.mjs.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import { sleep, startPrimary, windowCount } from './window_checks.mjs';

export const windowManager = true;

const IDENTIFIER = 'app.orvane.desktop';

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
