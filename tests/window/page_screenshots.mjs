// Screenshots of every view and dialog as the real program draws them, in
// the light and the dark theme, each at the window's default size and at its
// smallest, with the page's layout check run in the real engine at each. Not
// a test of its own: run it by hand through the harness and look at the
// pictures.
//
//   ORVANE_SCREENSHOT_DIR=<dir> \
//   ORVANE_ROOT_SCREENSHOT=build/<dir>/tests/window/root_screenshot \
//   node tests/window/harness.mjs build/<dir>/src/app/orvane-test-build \
//        tests/window/page_screenshots.mjs
//
// The harness passes its own environment through to the module, so both
// variables reach it. The screen is large enough for the full-screen sizes
// of the wall view; each picture is the window's part of it (the window sits
// at the top-left), named
// <scene>-<light|dark>-<width>x<height>[-<screenful>].png, one per screenful
// of a page or dialog that scrolls; they are never committed. A
// step fails when the layout check finds a problem, and prints it.
//
// dbusmock's logind stands in for the system bus, as in the window tests,
// so the private log is on: the reset is allowed while the log is off, and
// the tracker scenes, which come last, enrol and store the largest log the
// page allows through the bridge, then unlock it through the dialog. The
// update dialog is shown downloading from a loopback server in a session of
// its own.
//
// The "Review backup" dialog is reached the way a person reaches it: the
// settings view's "Restore backup" opens the real GTK file chooser, and
// xdotool types the path of a backup file written into the test's home.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import { CLOCK_SIZES, FULL_SCREEN_SIZES, WALL_SIZES } from '../web/browser/layout-scenes.js';
import { preferences, schedule, settingsBackup } from '../web/fixtures/documents.js';
import { largestLog } from '../web/fixtures/largest-log.js';
import { layoutProblems } from '../web/support/layout-problems.js';
import { startUpdateServer } from './update_server.mjs';
import { APP_PAGE, chooseFile, commitSettings, eventually, shownWindows, sleep, startLogind } from './window_checks.mjs';

export const screen = '1920x1100';

const SIZES = [
  { width: 1100, height: 900 },
  { width: 360, height: 600 },
];
// Lets the view settle after a resize or a reload before the screen is taken.
const SETTLE_MS = 1000;
const DIALOG = 'dialog[open]';
// Screenfuls taken of a long page or dialog at most.
const MAX_PARTS = 8;
// A loaded machine can take a long while to bring up the file chooser.
const CHOOSER_MS = 60000;

// A window that closed an hour ago: the clock counts down almost a day to
// the next start, "tomorrow", the centre's longest lines.
function closedAnHourAgo() {
  const hour = new Date().getUTCHours();
  const at = (offset) => `${String((hour + offset) % 24).padStart(2, '0')}:00`;
  return schedule({ eatingStart: at(22), eatingEnd: at(23) });
}

const clicks = (...labels) => labels.map((label) => `
  [...document.querySelectorAll('button')].find((node) => node.textContent === ${JSON.stringify(label)}).click();`).join('');
const openAllDetails = (within) => `
  for (const details of document.querySelectorAll('${within} details')) details.open = true;`;

const WALL_VIEW = "document.body.classList.add('wall-view');";
const SETTINGS_MESSAGE = `${clicks('Settings')}${openAllDetails('main')}
  document.getElementById('background').click();`;
// The page's scrolling part: the document itself does not scroll.
const SCROLLER = "document.querySelector('.page-scroll')";

// [scene, the stored schedule (null: the first-run example), the script that
// brings it up, the dialog or overlay it shows (null: the page), the window
// sizes (default SIZES), the id of the control whose section starts the one
// picture taken (default: every screenful from the top)]
const SCENES = [
  ['clock', 'running', '', null, CLOCK_SIZES],
  ['clock-example', null, '', null, CLOCK_SIZES],
  ['clock-paused', 'paused', '', null, CLOCK_SIZES],
  // The wall view's layout without the window's full screen, which would leave the size.
  ['wall-view', 'running', WALL_VIEW, null, WALL_SIZES],
  // The widest countdowns, "Your time" and "24 hours", in the wall view's large type.
  ['wall-view-paused', 'paused', WALL_VIEW, null, WALL_SIZES],
  ['wall-view-example', null, WALL_VIEW, null, WALL_SIZES],
  // The widest range, "10:00 PM — 11:00 PM", whatever the hour of the run.
  ['wall-view-widest-times', 'widest', WALL_VIEW, null, WALL_SIZES],
  ['wall-view-full-screen', 'running', WALL_VIEW, null, FULL_SCREEN_SIZES],
  ['wall-view-dimmed', 'running', `${WALL_VIEW}${clicks('Dim clock')}`, null, WALL_SIZES],
  ['reminder-notice', 'running', `
    window.dispatchEvent(new CustomEvent('clock-reminder', {
      detail: { id: 'preview', occurrenceId: 'preview', kind: 'eating-ending', atMs: Date.now() } }));`, '.reminder-notice'],
  ['settings', 'running', `${clicks('Settings')}${openAllDetails('main')}`, null],
  // A message of an action, in the status line at the foot of every screenful.
  ['settings-message', 'running', SETTINGS_MESSAGE, null],
  // The same, scrolled as far as the quiet hours and the backup tools.
  ['settings-message-quiet-hours', 'running', SETTINGS_MESSAGE, null, SIZES, 'quiet-hours-start'],
  ['settings-message-backup', 'running', SETTINGS_MESSAGE, null, SIZES, 'save-backup'],
  ['clock-message', 'running', "window.dispatchEvent(new Event('offline'));", null],
  // The line as a refused full screen leaves it: this window's full screen
  // is not refused, so the text is put in as the page would.
  ['wall-view-message', 'running', `${WALL_VIEW}
    const line = document.querySelector('#app > .message');
    line.textContent = 'Clock view is on. Choose Exit clock view to return.';
    line.hidden = false;`, null, WALL_SIZES],
  // The focus on the wall view's first control, as the way in leaves it.
  ['wall-view-focus', 'running', `${WALL_VIEW} document.getElementById('exit-clock-view').focus();`, null],
  ['setup-new', null, `
    document.querySelector('[data-action="edit"]').click();
    [...document.querySelectorAll('.setup-dialog .preset')].find((node) => node.textContent.includes('16:8')).click();
    document.querySelector('.setup-dialog .goal-filter').open = true;`, DIALOG],
  ['setup-edit', 'running', "document.querySelector('[data-action=\"edit\"]').click();", DIALOG],
  ['privacy', 'running', clicks('Privacy'), DIALOG],
  ['about', 'running', `${clicks('About & safety')}${openAllDetails(DIALOG)}`, DIALOG],
  ['reset-confirm', 'running', `${clicks('Settings')}${openAllDetails('main')}${clicks('Reset clock')}`, DIALOG],
];

function settings(theme, shown, zone) {
  const widest = schedule({ eatingStart: '22:00', eatingEnd: '23:00' });
  const kept = shown === null ? null : { ...(shown === 'widest' ? widest : closedAnHourAgo()), enabled: shown !== 'paused' };
  const base = preferences();
  return {
    schemaVersion: 1,
    preferences: preferences({ schedule: kept, lastKnownTimeZone: zone, display: { ...base.display, theme } }),
    sessions: [],
  };
}

async function showScene(page, script, scope) {
  await page.navigate(APP_PAGE);
  await eventually('the clock view showing', () => page.execute(`
    return Boolean(document.querySelector('.dial-wrap .dial') && document.querySelector('.countdown'));`));
  await page.execute(script);
  if (scope) await eventually(`${scope} showing`, () => page.execute(`return Boolean(document.querySelector(${JSON.stringify(scope)}));`));
}

async function shoot(desktop, page, dir, name, scope, sizes = SIZES, at = null) {
  const problems = [];
  for (const { width, height } of sizes) {
    await page.request('POST', '/window/rect', { x: 0, y: 0, width, height });
    await sleep(SETTLE_MS);
    // Each picture starts at the top of the page or dialog, whatever a resize
    // did to the scroll, or with the section of the control `at` at the top.
    await page.execute(`
      ${SCROLLER}.scrollTop = 0;
      const dialog = document.querySelector('${DIALOG}');
      if (dialog) (dialog.querySelector('.logging-body') ?? dialog).scrollTop = 0;
      const node = arguments[0] && document.getElementById(arguments[0]);
      (node?.closest('form, details') ?? node)?.scrollIntoView({ block: 'start' });`, [at]);
    await sleep(100);
    const found = await page.execute(`return (${layoutProblems.toString()})(arguments[0]);`, [scope]);
    problems.push(...found.map((problem) => `${width}x${height}: ${problem}`));
    // One picture per screenful of the page or of the dialog, so all of it is seen.
    for (let part = 1; part <= (at ? 1 : MAX_PARTS); part += 1) {
      const suffix = part === 1 ? '' : `-${part}`;
      const file = path.join(dir, `${name}-${width}x${height}${suffix}.png`);
      desktop.screenshot(file, { width, height });
      console.log(`# wrote ${file}`);
      const moved = await page.execute(`
        const dialog = document.querySelector('${DIALOG}');
        const scroller = dialog ? (dialog.querySelector('.logging-body') ?? dialog) : ${SCROLLER};
        const before = scroller.scrollTop;
        scroller.scrollTop += scroller.clientHeight - 40;
        return scroller.scrollTop !== before;`);
      if (!moved) break;
      await sleep(200);
    }
  }
  return problems;
}

// A settings backup as "Save backup" writes it, with a window that ends the
// next day: the review dialog's longest line.
function backupText() {
  const backup = settingsBackup({ createdAtMs: Date.now() - 60_000 });
  backup.settings.schedule = { ...closedAnHourAgo(), eatingStart: '20:00', eatingEnd: '08:00' };
  return JSON.stringify(backup, null, 2);
}

async function reviewBackupScene(desktop, page, dir, theme, zone) {
  const file = path.join(desktop.env.HOME, 'orvane-backup.json');
  fs.writeFileSync(file, backupText());
  await commitSettings(page, settings(theme, 'running', zone));
  await showScene(page, `${clicks('Settings')}${openAllDetails('main')}`, null);
  assert.equal(await page.execute("return document.documentElement.getAttribute('data-theme');"), theme);
  const before = await page.invoke('read_state');
  const shown = shownWindows(desktop);
  // The click only starts the chooser; the page waits for its answer.
  await page.execute("document.getElementById('restore-backup').click();");
  await chooseFile(desktop, shown, file, path.join(dir, `review-backup-${theme}-chooser-failed.png`));
  const title = await eventually('the "Review backup" dialog showing', () => page.execute(`
    return document.querySelector('${DIALOG}')?.querySelector('h2')?.textContent ?? null;`), CHOOSER_MS);
  assert.equal(title, 'Review backup');
  const problems = await shoot(desktop, page, dir, `review-backup-${theme}`, DIALOG);
  // Closed without restoring: nothing stored changes.
  await page.execute(`[...document.querySelectorAll('${DIALOG} button')].find((node) => node.textContent === 'Cancel').click();`);
  await eventually('the "Review backup" dialog closing', () => page.execute(`return !document.querySelector('${DIALOG}');`));
  const after = await page.invoke('read_state');
  assert.equal(after.value.revision, before.value.revision, 'the backup was restored');
  return problems;
}

// The tracker's passphrase in these scenes.
const PASSPHRASE = 'a long enough passphrase for the tracker';
// Key derivation and the largest log are slow on a loaded machine.
const TRACKER_MS = 120000;
const hasButton = (label) => `return [...document.querySelectorAll('${DIALOG} button')].some((node) => node.textContent === ${JSON.stringify(label)});`;

// One logging_request through the bridge, which must succeed.
async function logging(page, request) {
  const answer = await page.executeAsync(`
    const done = arguments[arguments.length - 1];
    window.__orvane_shell.invoke('logging_request', { request: arguments[0] }).then(
      (reply) => done({ ok: true, revision: reply.revision, lease: reply.lease }),
      (error) => done({ ok: false, error: String(error) }));`, [JSON.stringify(request)]);
  assert.equal(answer.ok, true, `${request.op}: ${answer.error}`);
  return answer;
}

// Enrols and stores the largest log the page allows, then locks it.
async function storeLargestLog(page, zone) {
  const status = await logging(page, { op: 'status' });
  const enrolled = await logging(page, { op: 'enroll', expected: status.revision, secret: PASSPHRASE, consent: true });
  await logging(page, {
    op: 'save', expected: enrolled.revision, lease: enrolled.lease, records: largestLog(Date.now() - 60_000, zone, { sessionDays: 86 }),
  });
  await logging(page, { op: 'lock' });
}

// The tracker unlocked through its dialog at the largest log, then its day form.
async function trackerScenes(desktop, page, dir, theme, zone) {
  await commitSettings(page, settings(theme, 'running', zone));
  await showScene(page, clicks('Fasting tracker'), DIALOG);
  await eventually('the unlock screen', () => page.execute(hasButton('Unlock logs')), TRACKER_MS);
  await page.execute(`
    const field = document.querySelector('${DIALOG} input[type=password]');
    field.value = ${JSON.stringify(PASSPHRASE)};
    field.dispatchEvent(new Event('input', { bubbles: true }));
    ${clicks('Unlock logs')}`);
  await eventually('the day list', () => page.execute(`return document.querySelectorAll('${DIALOG} .daily-entry').length === 90;`),
    TRACKER_MS);
  const problems = await shoot(desktop, page, dir, `tracker-largest-log-${theme}`, DIALOG);
  await page.execute(clicks('Add day'));
  await eventually('the day form', () => page.execute(hasButton('Save day')));
  problems.push(...await shoot(desktop, page, dir, `tracker-day-form-${theme}`, DIALOG));
  return problems;
}

// A session of the program, once the last one has freed its instance lock.
async function nextSession(desktop, args) {
  for (let attempt = 1; ; attempt += 1) {
    try {
      return await desktop.session({ args });
    } catch (error) {
      if (attempt === 50) throw error;
      await sleep(200);
    }
  }
}

// The update dialog with its download under way, in both themes: the
// package comes a few bytes at a time, so the bar stays part-way for the
// pictures.
async function updateScenes(desktop, dir, zone) {
  const server = await startUpdateServer(desktop, { chunk: 4, delay: 0.5 });
  try {
    const page = await nextSession(desktop, server.args);
    await page.navigate(APP_PAGE);
    await commitSettings(page, settings('light', 'running', zone));
    await showScene(page, clicks('Settings'), null);
    await page.execute(clicks('Check for updates'));
    await eventually('the release found', () => page.execute(hasButton('Download update')), 30000);
    await page.execute(clicks('Download update'));
    await eventually('the download under way', () => page.execute(`
      const bar = document.querySelector('${DIALOG} progress');
      return Boolean(bar && bar.value > 0 && bar.value < bar.max);`), 30000);
    for (const theme of ['light', 'dark']) {
      await desktop.step(`update-downloading, ${theme}`, async () => {
        // The theme as the page applies it: a reload would end the download's view.
        await page.execute(`document.documentElement.setAttribute('data-theme', '${theme}');`);
        const problems = await shoot(desktop, page, dir, `update-downloading-${theme}`, DIALOG);
        const bar = await page.execute(`const bar = document.querySelector('${DIALOG} progress'); return bar.value < bar.max;`);
        assert.equal(bar, true, 'the download ended before the pictures were taken');
        for (const problem of problems) console.log(`# ${problem}`);
        assert.deepEqual(problems, []);
      });
    }
    await page.close();
  } finally {
    server.stop();
  }
}

export async function run(desktop) {
  const dir = process.env.ORVANE_SCREENSHOT_DIR;
  if (!dir) throw new Error('ORVANE_SCREENSHOT_DIR is not set');
  fs.mkdirSync(dir, { recursive: true });
  await startLogind(desktop, { auto: true });
  const page = await desktop.session();
  await page.navigate(APP_PAGE);
  // The zone the page runs in, stored as the last known one: a zone change
  // would be written, and every write hides the reminder notice.
  const zone = await eventually('the page\'s zone', () => page.execute(
    "return document.querySelector('.zone-label')?.textContent.split(' \u00b7 ')[0].replaceAll(' ', '_');"));

  for (const theme of ['light', 'dark']) {
    for (const [name, shown, script, scope, sizes, at] of SCENES) {
      await desktop.step(`${name}, ${theme}`, async () => {
        await commitSettings(page, settings(theme, shown, zone));
        await showScene(page, script, scope);
        const applied = await page.execute(`return document.documentElement.getAttribute('data-theme');`);
        assert.equal(applied, theme);
        const problems = await shoot(desktop, page, dir, `${name}-${theme}`, scope, sizes, at);
        for (const problem of problems) console.log(`# ${problem}`);
        assert.deepEqual(problems, []);
      });
    }
    await desktop.step(`review-backup, ${theme}`, async () => {
      const problems = await reviewBackupScene(desktop, page, dir, theme, zone);
      for (const problem of problems) console.log(`# ${problem}`);
      assert.deepEqual(problems, []);
    });
  }
  await desktop.step('the largest log stored', () => storeLargestLog(page, zone));
  for (const theme of ['light', 'dark']) {
    await desktop.step(`tracker-largest-log and tracker-day-form, ${theme}`, async () => {
      const problems = await trackerScenes(desktop, page, dir, theme, zone);
      for (const problem of problems) console.log(`# ${problem}`);
      assert.deepEqual(problems, []);
    });
  }
  await page.close();
  await updateScenes(desktop, dir, zone);
}
