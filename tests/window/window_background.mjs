// The "background" option in the real window: with it on, closing the
// window hides it and keeps the program running, and a second launch or the
// tray's "Open clock" shows it again; the tray's "Quit" ends the program
// with 0. (Closing with it off: window_lifecycle.mjs.) Run by harness.mjs.

import assert from 'node:assert/strict';
import fs from 'node:fs';

import { clockDatabase, storeDesktopOptions } from './desktop_options.mjs';
import { eventually, sleep, startPrimary, trayMenu, windowCount } from './window_checks.mjs';

export const windowManager = true;

// Turns "background" on by writing the options row as set_desktop_options
// stores it, while the program is not running. The first run of the
// program creates the database.
async function storeBackgroundOn(desktop) {
  if (!fs.existsSync(clockDatabase(desktop.env.XDG_DATA_HOME))) {
    const first = await startPrimary(desktop);
    first.kill('SIGTERM');
    await first.exited;
  }
  const problem = storeDesktopOptions(desktop.env.XDG_DATA_HOME,
    { background: true, notifications: true, autostart: false });
  assert.equal(problem, '');
}

export async function run(desktop) {
  if (!desktop.windowManager) throw new Error('these checks need a window manager (openbox)');

  await desktop.step('closing with "background" on hides the window; a second launch shows it', async () => {
    await storeBackgroundOn(desktop);
    const primary = await startPrimary(desktop);
    assert.equal(desktop.x('wmctrl', ['-c', 'Orvane']).status, 0);
    await eventually('the window hiding', () => windowCount(desktop) === 0);
    await sleep(500);
    assert.equal(primary.ended, null, `the program ended: ${JSON.stringify(primary.ended)}`);

    const second = await desktop.launch([]);
    assert.equal(second.code, 0, second.output);
    await eventually('the window showing again', () => windowCount(desktop) === 1);
    assert.equal(primary.ended, null);

    primary.kill('SIGTERM');
    await primary.exited;
  });

  await desktop.step('the tray offers "Open clock" and "Quit", and both work', async () => {
    await storeBackgroundOn(desktop);
    const primary = await startPrimary(desktop);
    const menu = trayMenu(desktop, primary.pid);
    assert.deepEqual(menu.labels, ['Open clock', 'Quit']);
    assert.equal(desktop.x('wmctrl', ['-c', 'Orvane']).status, 0);
    await eventually('the window hiding', () => windowCount(desktop) === 0);
    menu.click('Open clock');
    await eventually('the window showing again', () => windowCount(desktop) === 1);
    menu.click('Quit');
    const result = await Promise.race([primary.exited, sleep(10000).then(() => null)]);
    assert.ok(result, 'the program kept running after "Quit"');
    assert.equal(result.signal, null);
    assert.equal(result.code, 0, result.output);
  });
}
