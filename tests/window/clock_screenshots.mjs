// Screenshots of the clock view as the real program draws it: the first-run
// example (nothing stored yet), then light and dark theme, each at a wide and
// a narrow window size. Not a test of its own: run it by hand through the
// harness and look at the pictures.
//
//   ORVANE_SCREENSHOT_DIR=<dir> \
//   ORVANE_ROOT_SCREENSHOT=build/<dir>/tests/window/root_screenshot \
//   node tests/window/harness.mjs build/<dir>/src/app/orvane-test-build \
//        tests/window/clock_screenshots.mjs
//
// The harness passes its own environment through to the module, so both
// variables reach it. Pictures are PNGs of the whole 1280x1024 screen, named
// clock-<example|light|dark>-<width>x<height>.png; they are never committed.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import { preferences } from '../web/fixtures/documents.js';
import { eventually, sleep } from './window_checks.mjs';

const APP_PAGE = 'clock://localhost/index.html';
const SIZES = [
  { width: 1100, height: 900 },
  { width: 360, height: 600 },
];
// Lets the view settle after a resize or a reload before the screen is taken.
const SETTLE_MS = 1000;

function settings(theme) {
  const base = preferences();
  return {
    schemaVersion: 1,
    preferences: preferences({ display: { ...base.display, theme } }),
    sessions: [],
  };
}

async function showClock(page) {
  await page.navigate(APP_PAGE);
  await eventually('the clock view showing', () => page.execute(`
    return Boolean(document.querySelector('.dial-wrap') && document.querySelector('.countdown'));`));
}

async function commitSettings(page, theme) {
  const current = await page.invoke('read_state');
  assert.equal(current.ok, true, JSON.stringify(current));
  const committed = await page.invoke('commit_state', {
    expected: current.value.revision,
    data: settings(theme),
  });
  assert.equal(committed.ok, true, JSON.stringify(committed));
}

async function shoot(desktop, page, dir, label) {
  for (const { width, height } of SIZES) {
    await page.request('POST', '/window/rect', { x: 0, y: 0, width, height });
    await sleep(SETTLE_MS);
    // Each picture starts at the top of the page, whatever a resize did to the scroll.
    const scrolled = await page.execute('const y = window.scrollY; window.scrollTo(0, 0); return y;');
    await sleep(100);
    const file = path.join(dir, `clock-${label}-${width}x${height}.png`);
    desktop.screenshot(file);
    console.log(`# wrote ${file} (was scrolled ${scrolled}px)`);
  }
}

export async function run(desktop) {
  const dir = process.env.ORVANE_SCREENSHOT_DIR;
  if (!dir) throw new Error('ORVANE_SCREENSHOT_DIR is not set');
  fs.mkdirSync(dir, { recursive: true });
  const page = await desktop.session();

  await desktop.step('the first-run example, before anything is stored', async () => {
    await showClock(page);
    const stored = await page.invoke('read_state');
    assert.deepEqual(stored, { ok: true, value: { revision: 'empty', data: null } });
    await shoot(desktop, page, dir, 'example');
  });

  for (const theme of ['light', 'dark']) {
    await desktop.step(`the clock view in the ${theme} theme`, async () => {
      await commitSettings(page, theme);
      await showClock(page);
      const applied = await page.execute(`return document.documentElement.getAttribute('data-theme');`);
      assert.equal(applied, theme);
      await shoot(desktop, page, dir, theme);
    });
  }
}
