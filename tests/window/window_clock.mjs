// The real page in the real program: it mounts the clock, hears the reminder
// thread's heartbeat, hands its reminder plan to the back end (whose own
// check refuses a plan that is too long), and does all that without a
// content security policy violation or an uncaught error. Run by harness.mjs.

import assert from 'node:assert/strict';

import { eventually, sleep } from './window_checks.mjs';

const APP_PAGE = 'clock://localhost/index.html';
const MAX_PLANNED_REMINDERS = 32;
// Records what the page reports from now on: policy violations and errors
// nothing caught.
const WATCH_PAGE = `
  const seen = { violations: [], errors: [] };
  window.__clockTestSeen = seen;
  document.addEventListener('securitypolicyviolation', (e) =>
    seen.violations.push({ directive: e.effectiveDirective, blocked: e.blockedURI }));
  window.addEventListener('error', (e) => seen.errors.push(String(e.message ?? e)));
  window.addEventListener('unhandledrejection', (e) => seen.errors.push(String(e.reason)));`;

const reminder = (id, atMs) => ({ id, atMs, audible: false, kind: 'eating-start' });

export async function run(desktop) {
  const page = await desktop.session();
  await page.navigate(APP_PAGE);
  await page.execute(WATCH_PAGE);

  await desktop.step('the page mounts and shows the clock', async () => {
    await eventually('#app getting children', () =>
      page.execute(`return document.getElementById('app').childElementCount;`));
    const shown = await eventually('the clock view showing', () => page.execute(`
      const dial = document.querySelector('.dial-wrap');
      const countdown = document.querySelector('.countdown');
      return dial && countdown ? { countdown: countdown.textContent } : null;`));
    assert.equal(typeof shown.countdown, 'string');
  });

  await desktop.step('"clock-heartbeat" arrives in the page', async () => {
    const result = await page.executeAsync(`
      const done = arguments[arguments.length - 1];
      const shell = window.__orvane_shell;
      const handler = shell.addCallback((delivery) => done({ payload: delivery.payload }));
      shell.invoke('plugin:event|listen', { event: 'clock-heartbeat', target: { kind: 'Any' }, handler })
        .catch((error) => done({ error: String(error) }));
      setTimeout(() => done({ timedOut: true }), 8000);`);
    assert.equal(typeof result.payload, 'string', JSON.stringify(result));
  });

  await desktop.step('replace_reminders reaches the reminder thread, which checks the plan', async () => {
    const zone = await page.invoke('system_time_zone', {});
    assert.equal(zone.ok, true, JSON.stringify(zone));
    const atMs = Date.now() + 60000;
    assert.deepEqual(
      await page.invoke('replace_reminders', { items: [reminder('t1', atMs)], zone: zone.value }),
      { ok: true, value: null });
    const tooMany = Array.from({ length: MAX_PLANNED_REMINDERS + 1 }, (_, i) => reminder(`t${i}`, atMs + i));
    assert.deepEqual(
      await page.invoke('replace_reminders', { items: tooMany, zone: zone.value }),
      { ok: false, type: 'string', error: 'invalid-data' });
  });

  await desktop.step('the square of "\u26f6 Full-screen clock" comes from the page\'s own font', async () => {
    // The policy, the asset's type and the embedded file all have to agree
    // for the face to load; otherwise WebKit draws an empty box.
    const loaded = await page.executeAsync(`
      const done = arguments[arguments.length - 1];
      document.fonts.load('16px "Orvane Symbol"', '\\u26f6').then(
        (faces) => done(faces.map((face) => face.status)), (error) => done(String(error)));`);
    assert.deepEqual(loaded, ['loaded']);
  });

  await desktop.step('"About & safety" names the version the back end runs', async () => {
    const update = await page.invoke('desktop_update', { request: { op: 'status' } });
    assert.equal(update.ok, true, JSON.stringify(update));
    assert.match(update.value.currentVersion, /^\d+\.\d+\.\d+/);
    const shown = await page.execute(`
      [...document.querySelectorAll('button')].find((node) => node.textContent === 'About & safety').click();
      const dialog = document.querySelector('dialog[open]');
      const lines = [...dialog.querySelectorAll('p')].map((node) => node.textContent).filter((text) => text.startsWith('Version '));
      dialog.querySelector('.dialog-head button').click();
      return lines;`);
    assert.deepEqual(shown, [`Version ${update.value.currentVersion}`]);
  });

  await desktop.step('no policy violation and no uncaught error after mounting', async () => {
    const seen = await page.execute('return window.__clockTestSeen;');
    assert.deepEqual(seen, { violations: [], errors: [] });
  });
}
