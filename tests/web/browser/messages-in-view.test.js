// What an action says is seen where it was taken and never lies over a
// control, and nothing moves under a held mouse button when a message comes
// or goes, in Debian's Chromium at the window's default size and its
// smallest. Each section of the settings view scrolled to the top of the page's
// scrolling part (and the control into view), the control pressed from the
// keyboard: the status line (still role "status") lies inside the window, the
// control that has the focus afterwards inside the scrolling part's visible
// part, and at every scroll position no pressable control's visible part lies
// under the line. A press of the mouse while a message ends (the quiet-hours
// field's change at the press) or comes: no control moves between the press
// and the release, and the release makes its click. The reminder notice sits
// above the line. The same for the tracker dialog's status line, after an
// action at the foot of the scrolled dialog.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { document as storedDocument, settingsBackup } from '../fixtures/documents.js';
import { clockSession } from './clock-session.js';
import { SIZES } from './layout-scenes.js';
import { PASSPHRASE, openTracker, unlock } from './tracker-scenes.js';

const { open: openClock } = clockSession();

function stored() {
  const data = storedDocument();
  data.preferences.sound.enabled = false;
  return data;
}

async function openSettings(page) {
  await page.getByRole('button', { name: 'Settings', exact: true }).click();
  for (const summary of await page.locator('.settings-view details > summary').all()) await summary.click();
}

/** Scrolls the control's section (if it has one) to the top of its scrolling part, the control into view, and presses the key on it. */
async function pressInItsSection(page, control, key) {
  await control.evaluate((node) => {
    node.closest('section')?.scrollIntoView({ block: 'start' });
    node.scrollIntoView({ block: 'nearest' });
    node.focus({ preventScroll: true });
  });
  await page.keyboard.press(key);
}

const backupToRead = (page) => page.evaluate((text) => { window.__backend.backupToRead = text; },
  JSON.stringify(settingsBackup({ createdAtMs: Date.now() - 60_000 })));

// [case, what readies it, the control pressed, the key, the message]
const CASES = [
  ['Reminders: "Enable sound" without audio', (page) => page.evaluate(() => { window.AudioContext = undefined; }),
    (page) => page.locator('.settings-view').getByRole('button', { name: 'Enable sound' }), 'Enter',
    'Cannot play sound. Check your device’s audio settings.'],
  ['Your data: "Save backup"', null,
    (page) => page.getByRole('button', { name: 'Save backup' }), 'Enter', 'Backup file saved.'],
  ['Your data: "Replace with backup", the focus back on "Restore backup"', async (page) => {
    await backupToRead(page);
    await pressInItsSection(page, page.getByRole('button', { name: 'Restore backup' }), 'Enter');
    await page.getByRole('dialog', { name: 'Review backup' }).waitFor();
  }, (page) => page.getByRole('button', { name: 'Replace with backup' }), 'Enter', 'Backup restored.'],
  ['Desktop: "Desktop notifications"', null,
    (page) => page.getByLabel('Desktop notifications'), 'Space', 'Desktop setting updated.'],
];

// The page's pressable controls outside the status line, for the checks below.
const CONTROLS = 'button, input, select, textarea, summary, a[href]';

/**
 * Where the status line and the focused control lie, and, at every scroll
 * position of the page's scrolling part, the controls whose visible part the
 * line covers.
 */
const placement = (page) => page.evaluate((controls) => {
  const line = document.querySelector('#app > .message');
  const scroller = document.querySelector('#app > .page-scroll');
  const focused = document.activeElement;
  const lineBox = line.getBoundingClientRect();
  const sightOf = () => {
    const box = scroller.getBoundingClientRect();
    // Its client sizes are whole pixels, its box need not be.
    return {
      top: box.top, bottom: Math.min(box.top + scroller.clientHeight, box.bottom),
      left: box.left, right: Math.min(box.left + scroller.clientWidth, box.right),
    };
  };
  const within = (box, area) => box.top >= area.top && box.bottom <= area.bottom && box.left >= area.left && box.right <= area.right;
  const windowArea = { top: 0, bottom: window.innerHeight, left: 0, right: window.innerWidth };
  const focusedBox = focused.getBoundingClientRect();
  const seen = {
    role: line.getAttribute('role'),
    scrolled: scroller.scrollTop > 0,
    lineInView: within(lineBox, windowArea),
    focused: focused.id || focused.textContent,
    focusedInSight: within(focusedBox, sightOf()),
    covered: [],
    boxes: JSON.stringify({ lineBox, focusedBox, sight: sightOf(), top: scroller.scrollTop }),
  };
  const shown = (node) => node.getClientRects().length > 0 && getComputedStyle(node).visibility !== 'hidden';
  const nodes = [...document.querySelectorAll(controls)].filter((node) => !line.contains(node) && !node.closest('dialog') && shown(node));
  const kept = scroller.scrollTop;
  for (let top = 0; top <= scroller.scrollHeight - scroller.clientHeight + 50; top += 50) {
    scroller.scrollTop = top;
    const sight = sightOf();
    for (const node of nodes) {
      const box = node.getBoundingClientRect();
      const visible = {
        top: Math.max(box.top, sight.top), bottom: Math.min(box.bottom, sight.bottom),
        left: Math.max(box.left, sight.left), right: Math.min(box.right, sight.right),
      };
      if (visible.bottom <= visible.top || visible.right <= visible.left) continue;
      const under = Math.min(visible.right, lineBox.right) > Math.max(visible.left, lineBox.left)
        && Math.min(visible.bottom, lineBox.bottom) > Math.max(visible.top, lineBox.top);
      if (under) seen.covered.push(`${node.id || node.textContent.trim().slice(0, 30)} at ${scroller.scrollTop}`);
    }
  }
  scroller.scrollTop = kept;
  return seen;
}, CONTROLS);

describe('an action\'s message in the settings view', () => {
  for (const viewport of SIZES) {
    for (const [name, ready, control, key, message] of CASES) {
      test(`${viewport.width}x${viewport.height}, ${name}`, async () => {
        const { page } = await openClock({ stored: stored(), viewport });
        await openSettings(page);
        await ready?.(page);
        await pressInItsSection(page, control(page), key);
        await page.locator('.message', { hasText: message }).waitFor();
        const { boxes, ...seen } = await placement(page);
        assert.deepEqual(seen, {
          role: 'status', scrolled: true, lineInView: true, focused: seen.focused, focusedInSight: true, covered: [],
        }, boxes);
      });
    }
  }
});

/**
 * Records, from the next press on, which controls of the page moved between
 * the press and its release, what the status line said at each, and what was
 * clicked. Registered before the page's own reaction to the press.
 */
const watchPress = (page) => page.evaluate((controls) => {
  const line = document.querySelector('#app > .message');
  const places = () => [...document.querySelectorAll(controls)].map((node) => {
    const box = node.getBoundingClientRect();
    return `${node.id || node.textContent.trim().slice(0, 30)} ${Math.round(box.left)},${Math.round(box.top)}`;
  });
  const press = { moved: null, line: [], clicks: [] };
  window.__press = press;
  let atPress = [];
  window.addEventListener('pointerdown', () => {
    atPress = places();
    press.line.push(line.textContent);
  }, { capture: true, once: true });
  window.addEventListener('pointerup', () => {
    const atRelease = places();
    press.moved = atPress.filter((place, index) => place !== atRelease[index]);
    press.line.push(line.textContent);
  }, { capture: true, once: true });
  window.addEventListener('click', (event) => press.clicks.push(event.target.id || event.target.textContent.trim()), true);
}, CONTROLS);

/** A press of the left button at the middle of the control, and its release once `meanwhile` has run. */
async function pressAndRelease(page, control, meanwhile = async () => {}) {
  const box = await control.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await meanwhile();
  // Two frames drawn under the held button.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  await page.mouse.up();
  return page.evaluate(() => window.__press);
}

const lineState = (page) => page.evaluate(() => {
  const line = document.querySelector('#app > .message');
  return { hidden: line.hidden, text: line.textContent };
});

describe('a message that comes or goes under a held mouse button', () => {
  for (const viewport of SIZES) {
    const size = `${viewport.width}x${viewport.height}`;
    test(`${size}, ended by the press on "Save quiet hours" right after typing a time`, async () => {
      const { page } = await openClock({ stored: stored(), viewport });
      await openSettings(page);
      await page.getByLabel('Launch at sign-in').click();
      await page.locator('.message', { hasText: 'Desktop setting updated.' }).waitFor();
      const save = page.getByRole('button', { name: 'Save quiet hours' });
      await save.evaluate((node) => node.scrollIntoView({ block: 'center' }));
      await watchPress(page);
      // Typed as WebKit takes a time: its change comes as the field loses the
      // focus, at the press (this engine sends it with every key).
      await page.evaluate(() => {
        const start = document.getElementById('quiet-hours-start');
        start.focus({ preventScroll: true });
        start.value = '05:00';
        start.dispatchEvent(new Event('input', { bubbles: true }));
        window.addEventListener('pointerdown', () => start.dispatchEvent(new Event('change', { bubbles: true })),
          { capture: true, once: true });
      });
      const press = await pressAndRelease(page, save);
      assert.deepEqual(press, {
        moved: [], line: ['Desktop setting updated.', 'Desktop setting updated.'], clicks: ['save-quiet-hours'],
      });
      await page.waitForFunction(() => window.__backend.row.data.preferences.sound.quietHours.start === '05:00');
      assert.deepEqual(await lineState(page), { hidden: false, text: '' }, 'ended after the release, its room kept');
    });

    test(`${size}, coming while "Backup and reset" is held at the foot of the view`, async () => {
      const { page } = await openClock({ stored: stored(), viewport });
      await openSettings(page);
      const summary = page.locator('.settings-view summary', { hasText: 'Backup and reset' });
      // Its foot at the scrolling part's: the line, once it shows, would hide it.
      await summary.evaluate((node) => node.scrollIntoView({ block: 'end' }));
      await watchPress(page);
      const press = await pressAndRelease(page, summary,
        () => page.evaluate(() => window.dispatchEvent(new Event('offline'))));
      assert.deepEqual(press, { moved: [], line: ['', ''], clicks: ['Backup and reset'] });
      await page.locator('.message', { hasText: 'You are offline.' }).waitFor();
      const { boxes, ...seen } = await placement(page);
      assert.deepEqual({ focused: seen.focused, focusedInSight: seen.focusedInSight, covered: seen.covered },
        { focused: 'Backup and reset', focusedInSight: true, covered: [] }, `brought back into view after the release: ${boxes}`);
    });
  }
});

describe('the reminder notice with a message shown', () => {
  for (const viewport of SIZES) {
    test(`${viewport.width}x${viewport.height}, the notice sits above the status line, inside the window`, async () => {
      const { page } = await openClock({ stored: stored(), viewport });
      await page.evaluate(() => {
        window.dispatchEvent(new Event('offline'));
        window.dispatchEvent(new CustomEvent('clock-reminder', {
          detail: { id: 'preview', occurrenceId: 'preview', kind: 'eating-ending', atMs: Date.now() },
        }));
      });
      await page.locator('.reminder-notice h2').waitFor();
      const seen = await page.evaluate(() => {
        const notice = document.querySelector('.reminder-notice').getBoundingClientRect();
        const line = document.querySelector('#app > .message').getBoundingClientRect();
        return { aboveLine: notice.bottom <= line.top, inWindow: notice.top >= 0 && line.bottom <= window.innerHeight };
      });
      assert.deepEqual(seen, { aboveLine: true, inWindow: true });
    });
  }
});

describe('an action\'s message in the tracker dialog', () => {
  const log = { secret: PASSPHRASE, records: { schemaVersion: 3, dailySessions: [], fastingSessions: [], entries: [], dailyLogs: [] } };
  for (const viewport of SIZES) {
    test(`${viewport.width}x${viewport.height}, "Save encrypted backup" at the foot of the dialog`, async () => {
      const { page } = await openClock({ log, viewport });
      await openTracker(page);
      await unlock(page);
      const dialog = page.locator('dialog.logging-dialog');
      await dialog.locator('summary', { hasText: 'Privacy & storage' }).click();
      await dialog.locator('summary', { hasText: 'Backup and recovery' }).click();
      await dialog.locator('summary', { hasText: 'Save encrypted backup' }).click();
      await dialog.getByLabel('Backup passphrase', { exact: true }).fill('backup passphrase one');
      await dialog.getByLabel('Repeat backup passphrase').fill('backup passphrase one');
      await pressInItsSection(page, dialog.getByRole('button', { name: 'Save encrypted backup' }), 'Enter');
      await dialog.locator('.message', { hasText: 'Backup saved.' }).waitFor();
      const seen = await dialog.evaluate((node) => {
        const shown = node.getBoundingClientRect();
        const line = node.querySelector('.message').getBoundingClientRect();
        const focused = document.activeElement.getBoundingClientRect();
        const within = (box) => box.top >= shown.top && box.bottom <= shown.bottom;
        return {
          scrolled: node.querySelector('.logging-body').scrollTop > 0,
          role: node.querySelector('.message').getAttribute('role'),
          line: within(line),
          focused: within(focused) && (focused.top >= line.bottom || focused.bottom <= line.top),
        };
      });
      assert.deepEqual(seen, { scrolled: true, role: 'status', line: true, focused: true });
    });
  }
});
