// What an action says is seen where it was taken, in Debian's Chromium at the
// window's default size and its smallest: each section of the settings view
// scrolled to the top of the window (and the control into view), the control
// pressed from the keyboard; the status line (still role "status") and the
// control that has the focus afterwards both lie inside the window, the
// control clear of the line. The same for the tracker dialog's status line,
// after an action at the foot of the scrolled dialog.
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

/** Scrolls the control's section (if it has one) to the top of the window, the control into view, and presses the key on it. */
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

/** Where the status line and the focused control lie in the window. */
const placement = (page) => page.evaluate(() => {
  const line = document.querySelector('#app > .message');
  const focused = document.activeElement;
  const within = (box) => box.top >= 0 && box.bottom <= window.innerHeight && box.left >= 0 && box.right <= window.innerWidth;
  const lineBox = line.getBoundingClientRect();
  const focusedBox = focused.getBoundingClientRect();
  return {
    role: line.getAttribute('role'),
    lineInView: within(lineBox),
    focused: focused.id || focused.textContent,
    focusedInView: within(focusedBox),
    focusedClearOfLine: focusedBox.top >= lineBox.bottom || focusedBox.bottom <= lineBox.top,
    boxes: JSON.stringify({ lineBox, focusedBox, y: window.scrollY, h: document.documentElement.scrollHeight }),
  };
});

describe('an action\'s message in the settings view', () => {
  for (const viewport of SIZES) {
    for (const [name, ready, control, key, message] of CASES) {
      test(`${viewport.width}x${viewport.height}, ${name}`, async () => {
        const { page } = await openClock({ stored: stored(), viewport });
        await openSettings(page);
        await ready?.(page);
        await pressInItsSection(page, control(page), key);
        await page.locator('.message', { hasText: message }).waitFor();
        assert.ok(await page.evaluate(() => window.scrollY > 0), 'the page is scrolled past the status line\'s own place');
        const seen = await placement(page);
        assert.equal(seen.role, 'status');
        assert.ok(seen.lineInView, 'the message is inside the window');
        assert.ok(seen.focusedInView, `"${seen.focused}" is inside the window: ${seen.boxes}`);
        assert.ok(seen.focusedClearOfLine, `"${seen.focused}" is not under the message`);
      });
    }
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
