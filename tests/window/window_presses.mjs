// Real mouse presses (xdotool) in the settings view while a message comes and
// goes, at the window's default size and its smallest. The press on a button
// right after typing into a quiet-hours time is the one that ends the
// message shown before (the time field's change comes as it loses the focus,
// at the press): that press and its release must land on the same button, so
// one click on "Save quiet hours" stores the typed time, a second at the same
// place removes nothing, and "Reset clock" opens its question and nothing
// else. With dbusmock's logind, so the reset is not blocked by a tracker that
// cannot tell. Run by harness.mjs.

import assert from 'node:assert/strict';

import { preferences } from '../web/fixtures/documents.js';
import { eventually, settlesTo, sleep, startLogind, xdotool } from './window_checks.mjs';

const APP_PAGE = 'clock://localhost/index.html';
const SIZES = [{ width: 1100, height: 900 }, { width: 360, height: 600 }];
const QUIET_HOURS = { start: '22:00', end: '07:00' };
const UPDATED = 'Desktop setting updated.';
// Lets the view settle after a resize or a reload.
const SETTLE_MS = 1000;
// Time for a click's store write and rebuild, before what it left is read.
const AFTER_CLICK_MS = 700;

// Each press: the element pressed and the one released on (by id or text),
// and where the pressed one lay at the press and at the release; each click's
// target; and where the pointer was last seen, to aim by.
const WATCH_POINTER = `
  const name = (node) => node?.id || (node?.textContent ?? '').trim().slice(0, 30) || node?.tagName;
  const box = (node) => { const r = node.getBoundingClientRect(); return [r.left, r.top, r.width, r.height].map(Math.round).join(' '); };
  const seen = { presses: [], clicks: [], last: null };
  window.__pointer = seen;
  let down = null;
  window.addEventListener('pointermove', (event) => {
    seen.last = { x: event.clientX, y: event.clientY, screenX: event.screenX, screenY: event.screenY };
  }, true);
  window.addEventListener('pointerdown', (event) => { down = { node: event.target, at: box(event.target) }; }, true);
  window.addEventListener('pointerup', (event) => {
    if (down) seen.presses.push({ pressed: name(down.node), released: name(event.target), at: down.at, then: box(down.node) });
    down = null;
  }, true);
  window.addEventListener('click', (event) => seen.clicks.push(name(event.target)), true);`;

// The element `find` (a script expression) names, scrolled into view as a
// person's wheel would bring it (by script: the scroll is not what is tested)
// and answered as the client point to press: `at` of its width from the left,
// its middle in height.
const aimAt = (page, find, at = 0.5) => page.execute(`
  const node = ${find};
  if (!node) return null;
  node.scrollIntoView({ block: 'center' });
  const box = node.getBoundingClientRect();
  return { x: Math.round(box.left + box.width * ${at}), y: Math.round(box.top + box.height / 2) };`);

const byText = (selector, text) =>
  `[...document.querySelectorAll(${JSON.stringify(selector)})].find((node) => node.textContent.trim() === ${JSON.stringify(text)})`;

function settingsDocument(zone) {
  const base = preferences();
  return {
    schemaVersion: 1,
    preferences: preferences({ lastKnownTimeZone: zone, sound: { ...base.sound, enabled: false, quietHours: QUIET_HOURS } }),
    sessions: [],
  };
}

async function storedState(page) {
  const state = await page.invoke('read_state');
  assert.equal(state.ok, true, JSON.stringify(state));
  return state.value;
}

const message = (page) => page.execute("return document.querySelector('#app > [role=\"status\"]').textContent;");

// A real press of the left button at the client point, where the pointer is
// first moved and seen to arrive: the window's place on the screen is read off
// the page's own pointer event, so the press lands where it is aimed.
async function clickAt(desktop, page, point) {
  const origin = await page.execute('return window.__pointer.last;');
  const offset = origin ? { x: origin.screenX - origin.x, y: origin.screenY - origin.y } : { x: 0, y: 0 };
  const screen = { x: point.x + offset.x, y: point.y + offset.y };
  // A move to where the pointer already is never reports arriving.
  if (origin?.screenX !== screen.x || origin?.screenY !== screen.y) {
    xdotool(desktop, ['mousemove', '--sync', String(screen.x), String(screen.y)]);
  }
  const arrived = await eventually('the pointer arriving', () => page.execute(`
    const last = window.__pointer.last;
    return last && last.screenX === ${screen.x} && last.screenY === ${screen.y} ? last : null;`));
  assert.deepEqual({ x: arrived.x, y: arrived.y }, point, 'the pointer is where it was aimed');
  await page.execute('window.__pointer.presses.length = 0; window.__pointer.clicks.length = 0;');
  xdotool(desktop, ['click', '1']);
  await sleep(AFTER_CLICK_MS);
  return page.execute('return { presses: window.__pointer.presses, clicks: window.__pointer.clicks };');
}

// Real keys, one at a time.
function typeKeys(desktop, keys) {
  for (const key of keys) xdotool(desktop, ['key', '--delay', '100', key]);
}

// What a real click did: where it was pressed and released (by id or text),
// whether the pressed control moved between the two, and what was clicked.
function pressed({ presses, clicks }) {
  return presses.map((press) => ({ pressed: press.pressed, released: press.released, moved: press.then !== press.at, clicks }));
}
const oneClickOn = (id) => [{ pressed: id, released: id, moved: false, clicks: [id] }];

// The stored quiet hours once no save is running.
async function storedQuietHours(page) {
  await eventually('no save running', () => page.execute("return document.getElementById('save-state')?.textContent !== 'Saving…';"));
  return (await storedState(page)).data.preferences.sound.quietHours;
}

// The page fresh from the stored settings at the window's size, with the
// settings view shown, the pointer watched, and a desktop message shown by a
// real click on "Launch at sign-in".
async function settingsWithMessage(desktop, page, zone, size) {
  const current = await storedState(page);
  const committed = await page.invoke('commit_state', { expected: current.revision, data: settingsDocument(zone) });
  assert.equal(committed.ok, true, JSON.stringify(committed));
  await page.navigate(APP_PAGE);
  await eventually('the clock view showing', () => page.execute("return Boolean(document.querySelector('.dial-wrap .dial'));"));
  await page.request('POST', '/window/rect', { x: 0, y: 0, ...size });
  await sleep(SETTLE_MS);
  await page.execute(WATCH_POINTER);
  // A first move, so the pointer's place is known before any aim.
  xdotool(desktop, ['mousemove', '--sync', '5', '5']);
  xdotool(desktop, ['mousemove', '--sync', '6', '6']);
  await eventually('the pointer seen', () => page.execute('return window.__pointer.last !== null;'));
  await clickAt(desktop, page, await aimAt(page, byText('.nav-button', 'Settings')));
  await eventually('the settings view', () => page.execute("return Boolean(document.getElementById('autostart'));"));
  assert.equal(await message(page), '', 'no message before the desktop option');
  assert.deepEqual(pressed(await clickAt(desktop, page, await aimAt(page, "document.getElementById('autostart')"))), oneClickOn('autostart'));
  await settlesTo('the desktop message', () => message(page), UPDATED);
}

// Opens the details whose summary reads `label`, with a real click.
async function openDetails(desktop, page, label) {
  await clickAt(desktop, page, await aimAt(page, byText('summary', label), 0.3));
  await eventually(`"${label}" open`, () => page.execute(`return ${byText('summary', label)}.parentElement.open;`));
}

// A real click on the hours of a quiet-hours time, and the new hour typed.
async function typeHour(desktop, page, id, digits) {
  await clickAt(desktop, page, await aimAt(page, `document.getElementById('${id}')`, 0.05));
  assert.equal(await page.execute('return document.activeElement.id;'), id);
  typeKeys(desktop, digits);
  await settlesTo(`the typed hour in ${id}`, () => page.execute(`return document.getElementById('${id}').value.slice(0, 2);`),
    digits.join(''));
}

export async function run(desktop) {
  const { logind } = await startLogind(desktop);
  const page = await desktop.session();
  await page.navigate(APP_PAGE);
  // The zone the page runs in, stored as the last known one: a zone change
  // would show a message of its own.
  const zone = await eventually('the page\'s zone', () => page.execute(
    "return document.querySelector('.zone-label')?.textContent.split(' \u00b7 ')[0].replaceAll(' ', '_');"));

  for (const size of SIZES) {
    const named = `${size.width}x${size.height}`;
    await desktop.step(`${named}: one click on "Save quiet hours" after typing stores the time, a second removes nothing`, async () => {
      await settingsWithMessage(desktop, page, zone, size);
      await openDetails(desktop, page, 'Sound and quiet hours');
      assert.equal(await message(page), UPDATED, 'opening the details ends no message');
      await typeHour(desktop, page, 'quiet-hours-start', ['0', '5']);
      const save = await aimAt(page, "document.getElementById('save-quiet-hours')");
      const first = pressed(await clickAt(desktop, page, save));
      const afterFirst = await storedQuietHours(page);
      // The same place again: still "Save quiet hours", never "Remove quiet hours".
      const second = pressed(await clickAt(desktop, page, save));
      const afterSecond = await storedQuietHours(page);
      const typed = { start: '05:00', end: QUIET_HOURS.end };
      assert.deepEqual({ first, afterFirst, second, afterSecond, message: await message(page) }, {
        first: oneClickOn('save-quiet-hours'), afterFirst: typed, second: oneClickOn('save-quiet-hours'), afterSecond: typed,
        message: '',
      }, 'the press ended the message, after its release');
    });

    await desktop.step(`${named}: "Reset clock" right after typing a quiet-hours time opens its question and nothing else`, async () => {
      await settingsWithMessage(desktop, page, zone, size);
      await openDetails(desktop, page, 'Sound and quiet hours');
      await openDetails(desktop, page, 'Backup and reset');
      await typeHour(desktop, page, 'quiet-hours-end', ['0', '6']);
      const before = await storedState(page);
      const reset = await aimAt(page, "document.getElementById('reset-clock')");
      const click = pressed(await clickAt(desktop, page, reset));
      const openDialogs = "return [...document.querySelectorAll('dialog[open]')].map((node) => node.querySelector('h2')?.textContent);";
      // The question comes once the tracker has said the reset may go ahead.
      await eventually('a dialog opening', async () => (await page.execute(openDialogs)).length > 0).catch(() => {});
      const dialogs = await page.execute(openDialogs);
      assert.deepEqual({ click, dialogs, message: await message(page) },
        { click: oneClickOn('reset-clock'), dialogs: ['Reset this clock?'], message: '' });
      xdotool(desktop, ['key', 'Escape']);
      await eventually('the question closing', () => page.execute("return !document.querySelector('dialog[open]');"));
      const after = await storedState(page);
      assert.equal(after.revision, before.revision, 'nothing was stored');
      assert.deepEqual(after.data.preferences.sound.quietHours, QUIET_HOURS);
    });
  }
  await page.close();
  logind.kill('SIGTERM');
}
