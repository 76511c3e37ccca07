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
import {
  APP_PAGE, commitSettings, eventually, pagePointer, resizeWindow, settlesTo, sleep, startLogind, storedState,
} from './window_checks.mjs';

const SIZES = [{ width: 1100, height: 900 }, { width: 360, height: 600 }];
const QUIET_HOURS = { start: '22:00', end: '07:00' };
const UPDATED = 'Desktop setting updated.';
// Long enough for anything a click set off to have shown, before what must
// not have happened is checked.
const AFTERMATH_MS = 1500;

// Each press: the element pressed and the one released on (by id or text),
// and where the pressed one lay at the press and at the release; each click's
// target; and how many releases the page saw, to know a click has landed.
const WATCH_PRESSES = `
  const name = (node) => node?.id || (node?.textContent ?? '').trim().slice(0, 30) || node?.tagName;
  const box = (node) => { const r = node.getBoundingClientRect(); return [r.left, r.top, r.width, r.height].map(Math.round).join(' '); };
  const seen = { presses: [], clicks: [], releases: 0 };
  window.__presses = seen;
  let down = null;
  window.addEventListener('pointerdown', (event) => { down = { node: event.target, at: box(event.target) }; }, true);
  window.addEventListener('pointerup', (event) => {
    seen.releases += 1;
    if (down) seen.presses.push({ pressed: name(down.node), released: name(event.target), at: down.at, then: box(down.node) });
    down = null;
  }, true);
  window.addEventListener('click', (event) => seen.clicks.push(name(event.target)), true);`;

const byText = (selector, text) => `return [...document.querySelectorAll(${JSON.stringify(selector)})]
  .find((node) => node.textContent.trim() === ${JSON.stringify(text)}) ?? null;`;
const byId = (id) => `return document.getElementById(${JSON.stringify(id)});`;
// The controls are brought to the middle of the view, away from the edges
// where the status band and the window's border lie.
const MIDDLE = { block: 'center' };

function settingsDocument(zone) {
  const base = preferences();
  return {
    schemaVersion: 1,
    preferences: preferences({ lastKnownTimeZone: zone, sound: { ...base.sound, enabled: false, quietHours: QUIET_HOURS } }),
    sessions: [],
  };
}

const message = (page) => page.execute("return document.querySelector('#app > [role=\"status\"]').textContent;");

// One real click at the client point, once the page has seen its release:
// what was pressed and released, and what was clicked. The click comes with
// the release, so both are in by then. A point used again is the same place
// on the screen, whatever the page did since.
async function clickAt(page, pointer, point) {
  await page.execute('window.__presses.presses.length = 0; window.__presses.clicks.length = 0; window.__presses.releases = 0;');
  await pointer.pressAt(point);
  await eventually('the page seeing the release', () => page.execute('return window.__presses.releases > 0;'));
  return page.execute('return { presses: window.__presses.presses, clicks: window.__presses.clicks };');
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
// settings view shown, the presses watched, and a desktop message shown by a
// real click on "Launch at sign-in". Answers the pointer, aimed on this page.
async function settingsWithMessage(desktop, page, zone, size) {
  await commitSettings(page, settingsDocument(zone));
  await page.navigate(APP_PAGE);
  await eventually('the clock view showing', () => page.execute("return Boolean(document.querySelector('.dial-wrap .dial'));"));
  await resizeWindow(page, size);
  await page.execute(WATCH_PRESSES);
  const pointer = await pagePointer(desktop, page);
  await clickAt(page, pointer, await pointer.aim(byText('.nav-button', 'Settings'), MIDDLE));
  await eventually('the settings view', () => page.execute("return Boolean(document.getElementById('autostart'));"));
  assert.equal(await message(page), '', 'no message before the desktop option');
  assert.deepEqual(pressed(await clickAt(page, pointer, await pointer.aim(byId('autostart'), MIDDLE))), oneClickOn('autostart'));
  await settlesTo('the desktop message', () => message(page), UPDATED);
  return pointer;
}

// Opens the details whose summary reads `label`, with a real click.
async function openDetails(page, pointer, label) {
  await clickAt(page, pointer, await pointer.aim(byText('summary', label), { ...MIDDLE, across: 0.3 }));
  await eventually(`"${label}" open`, () => page.execute(`return (() => { ${byText('summary', label)} })().parentElement.open;`));
}

// A real click on the hours of a quiet-hours time, and the new hour typed.
async function typeHour(page, pointer, id, digits) {
  await clickAt(page, pointer, await pointer.aim(byId(id), { ...MIDDLE, across: 0.05 }));
  assert.equal(await page.execute('return document.activeElement.id;'), id);
  await pointer.type(digits);
  await settlesTo(`the typed hour in ${id}`, () => page.execute(`return document.getElementById('${id}').value.slice(0, 2);`),
    digits);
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
      const pointer = await settingsWithMessage(desktop, page, zone, size);
      await openDetails(page, pointer, 'Sound and quiet hours');
      assert.equal(await message(page), UPDATED, 'opening the details ends no message');
      await typeHour(page, pointer, 'quiet-hours-start', '05');
      const typed = { start: '05:00', end: QUIET_HOURS.end };
      const save = await pointer.aim(byId('save-quiet-hours'), MIDDLE);
      const first = pressed(await clickAt(page, pointer, save));
      await settlesTo('the typed quiet hours stored', () => storedQuietHours(page), typed);
      const afterFirst = await storedQuietHours(page);
      // The same place again: still "Save quiet hours", never "Remove quiet hours".
      const second = pressed(await clickAt(page, pointer, save));
      await sleep(AFTERMATH_MS);
      const afterSecond = await storedQuietHours(page);
      assert.deepEqual({ first, afterFirst, second, afterSecond, message: await message(page) }, {
        first: oneClickOn('save-quiet-hours'), afterFirst: typed, second: oneClickOn('save-quiet-hours'), afterSecond: typed,
        message: '',
      }, 'the press ended the message, after its release');
    });

    await desktop.step(`${named}: "Reset clock" right after typing a quiet-hours time opens its question and nothing else`, async () => {
      const pointer = await settingsWithMessage(desktop, page, zone, size);
      await openDetails(page, pointer, 'Sound and quiet hours');
      await openDetails(page, pointer, 'Backup and reset');
      await typeHour(page, pointer, 'quiet-hours-end', '06');
      const before = await storedState(page);
      const click = pressed(await clickAt(page, pointer, await pointer.aim(byId('reset-clock'), MIDDLE)));
      const openDialogs = "return [...document.querySelectorAll('dialog[open]')].map((node) => node.querySelector('h2')?.textContent);";
      // The question comes once the tracker has said the reset may go ahead.
      await settlesTo('the question opening', () => page.execute(openDialogs), ['Reset this clock?']);
      await sleep(AFTERMATH_MS);
      const dialogs = await page.execute(openDialogs);
      assert.deepEqual({ click, dialogs, message: await message(page) },
        { click: oneClickOn('reset-clock'), dialogs: ['Reset this clock?'], message: '' });
      await pointer.key('Escape');
      await eventually('the question closing', () => page.execute("return !document.querySelector('dialog[open]');"));
      const after = await storedState(page);
      assert.equal(after.revision, before.revision, 'nothing was stored');
      assert.deepEqual(after.data.preferences.sound.quietHours, QUIET_HOURS);
    });
  }
  await page.close();
  logind.kill('SIGTERM');
}
