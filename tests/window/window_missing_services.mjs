// The program on a desktop without a login session service (no logind on
// the bus that stands in for the system bus) and without a notification
// service: it says on standard error which service is missing, and the
// tracker and the notifications setting say it too, where a person looks:
// the setting's message is in the window when the page is scrolled down to it,
// and the box stays in sight above it.
// ctest runs it with a notification server installed where a stock session
// bus would start it (tests/dbus/installed_services in XDG_DATA_DIRS): the
// private bus must not. Run by harness.mjs.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import { eventually, gdbus } from './window_checks.mjs';

export const windowManager = true;

const APP_PAGE = 'clock://localhost/index.html';
const click = (label) => `
  const target = [...document.querySelectorAll('button')].find((node) => node.textContent === ${JSON.stringify(label)});
  if (!target) throw new Error('no button ' + ${JSON.stringify(label)});
  target.click();`;
const buttons = "return [...document.querySelectorAll('dialog[open] button')].map((node) => node.textContent);";

export async function run(desktop) {
  // The private bus has neither logind nor a notification service on it.
  desktop.env.DBUS_SYSTEM_BUS_ADDRESS = desktop.env.DBUS_SESSION_BUS_ADDRESS;
  const page = await desktop.session();
  const programOutput = () => fs.readFileSync(path.join(desktop.root, 'webdriver.log'), 'utf8');

  await desktop.step('the private bus can start none of the machine\'s services', () => {
    const listed = gdbus(desktop.env, ['--dest', 'org.freedesktop.DBus', '--object-path', '/org/freedesktop/DBus',
      '--method', 'org.freedesktop.DBus.ListActivatableNames']);
    assert.equal(listed.status, 0, listed.stderr);
    assert.equal(listed.stdout.trim(), "(['org.freedesktop.DBus'],)");
  });

  await desktop.step('one line on standard error names each missing service', async () => {
    await page.navigate(APP_PAGE);
    await eventually('both lines printed', () => /systemd-logind/.test(programOutput()) &&
      /org\.freedesktop\.Notifications/.test(programOutput()), 30000);
    const lines = programOutput().split('\n');
    assert.equal(lines.filter((line) => line.includes('login session service (systemd-logind)')).length, 1);
    assert.equal(lines.filter((line) => line.includes('no desktop notification service')).length, 1);
  });

  await desktop.step('a private-log request answers "no-session-service"', async () => {
    const answer = await page.invoke('logging_request', { request: JSON.stringify({ op: 'status' }) });
    assert.deepEqual(answer, { ok: false, type: 'string', error: 'no-session-service' });
  });

  await desktop.step('the tracker names the missing service and offers no "Try again"', async () => {
    await eventually('the clock showing', () => page.execute("return Boolean(document.querySelector('.dial-wrap .dial'));"));
    await page.execute(click('Fasting tracker'));
    await eventually('the tracker saying why', () => page.execute(
      "return document.querySelector('dialog[open]')?.textContent.includes('login session service (systemd-logind)') ?? false;"), 30000);
    assert.ok(!(await page.execute(buttons)).includes('Try again'));
    desktop.screenshot(path.join(process.env.ORVANE_SCREENSHOT_DIR ?? desktop.root, 'tracker-no-session-service.png'));
    await page.execute(click('Back to clock'));
  });

  await desktop.step('switching notifications on says the notification service is missing, in view', async () => {
    await page.execute(click('Settings'));
    await eventually('the settings view', () => page.execute("return Boolean(document.getElementById('notifications'));"));
    // Scrolled down to "Desktop", as a person gets there, and Space on the box.
    assert.ok(await page.execute(`
      const box = document.getElementById('notifications');
      box.closest('section').scrollIntoView({ block: 'start' });
      box.focus({ preventScroll: true });
      return document.querySelector('#app > .page-scroll').scrollTop > 0;`), 'the page is scrolled down to "Desktop"');
    await page.request('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions: [
      { type: 'keyDown', value: ' ' }, { type: 'keyUp', value: ' ' }] }] });
    await eventually('the reason shown', () => page.execute(
      "return document.querySelector('#app > .message').textContent.startsWith('Desktop notifications need a notification service');"), 30000);
    assert.equal(await page.execute("return document.getElementById('notifications').checked;"), false);
    const placement = await page.execute(`
      const line = document.querySelector('#app > .message').getBoundingClientRect();
      const scroller = document.querySelector('#app > .page-scroll');
      const sight = scroller.getBoundingClientRect();
      const box = document.activeElement.getBoundingClientRect();
      return { role: document.querySelector('#app > .message').getAttribute('role'), focused: document.activeElement.id,
        line: line.top >= 0 && line.bottom <= window.innerHeight,
        box: box.top >= sight.top && box.bottom <= Math.min(sight.top + scroller.clientHeight, sight.bottom) };`);
    assert.deepEqual(placement, { role: 'status', focused: 'notifications', line: true, box: true },
      'the message is in the window, the box in sight in the page above it');
    desktop.screenshot(path.join(process.env.ORVANE_SCREENSHOT_DIR ?? desktop.root, 'settings-no-notification-service.png'));
  });
}
