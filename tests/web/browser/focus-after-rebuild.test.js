// The keyboard focus after every button that makes the shell rebuild the
// view, in Debian's Chromium with real key presses: it stays on that control,
// or moves to the one that took its place.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { document as storedDocument, settingsBackup } from '../fixtures/documents.js';
import { clockSession } from './clock-session.js';

const { open: openClock } = clockSession();

function stored(change = () => {}) {
  const data = storedDocument();
  change(data.preferences);
  return data;
}

async function openSettings(page) {
  await page.getByRole('button', { name: 'Settings', exact: true }).click();
  for (const summary of await page.locator('.settings-view details > summary').all()) await summary.click();
}

/** Focuses the button and presses Enter on it, as a keyboard user would. */
async function pressWithKeyboard(page, label) {
  const target = page.locator('main button, dialog button').filter({ hasText: label }).first();
  await target.focus();
  await page.evaluate(() => { window.__pressed = document.activeElement; });
  await page.keyboard.press('Enter');
}

/** Waits until the focus is on a new control showing `text` and no save is running. */
async function focusSettlesOn(page, text) {
  const described = () => page.evaluate(() => {
    const node = document.activeElement;
    return `${node?.tagName.toLowerCase()} "${node?.textContent.slice(0, 40)}"${node === window.__pressed ? ' (the control pressed, never rebuilt)' : ''}`;
  });
  const settled = () => page.waitForFunction((wanted) => {
    const node = document.activeElement;
    return node !== window.__pressed && node?.textContent === wanted && !document.body.textContent.includes('Saving…');
  }, text).then(() => true, () => false);
  assert.ok(await settled(), `focus on ${text}, not on ${await described()}`);
}

// [case, stored document, view, what precedes the press, the button pressed, the control focused after]
const CASES = [
  ['"Pause schedule"', stored(), 'clock', null, 'Pause schedule', 'Resume schedule'],
  ['"Resume schedule"', stored((p) => { p.schedule.enabled = false; }), 'clock', null, 'Resume schedule', 'Pause schedule'],
  ['"Enable sound" on the clock', stored((p) => { p.sound.enabled = false; }), 'clock', null, 'Enable sound', 'Mute'],
  ['"Turn sound off" on the clock', stored(), 'clock', null, 'Turn sound off', 'Enable sound'],
  ['"Enable sound" in the settings', stored((p) => { p.sound.enabled = false; }), 'settings', null, 'Enable sound', 'Mute sound'],
  ['"Turn sound off" in the settings', stored(), 'settings', null, 'Turn sound off', 'Enable sound'],
  ['"Remove quiet hours"', stored(), 'settings', null, 'Remove quiet hours', 'Save quiet hours'],
  ['"Save quiet hours"', stored((p) => { p.sound.quietHours = null; }), 'settings', null, 'Save quiet hours', 'Save quiet hours'],
  ['"Retry saving"', stored(), 'settings', async (page) => {
    await page.evaluate(() => { window.__backend.failNextCommit = true; });
    await page.locator('#theme').selectOption('dark');
    await page.getByRole('button', { name: 'Retry saving' }).waitFor();
  }, 'Retry saving', '✓ Saved on this device'],
  ['"Delete and reset" after "Reset clock"', stored(), 'settings', async (page) => {
    await pressWithKeyboard(page, 'Reset clock');
    await page.getByRole('dialog', { name: 'Reset this clock?' }).waitFor();
  }, 'Delete and reset', 'Reset clock'],
  ['"Replace with backup" after "Restore backup"', stored(), 'settings', async (page) => {
    const backup = settingsBackup({ createdAtMs: Date.now() - 60_000, settings: { ...settingsBackup().settings, display: { timeFormat: '24-hour', theme: 'light' } } });
    await page.evaluate((text) => { window.__backend.backupToRead = text; }, JSON.stringify(backup));
    await pressWithKeyboard(page, 'Restore backup');
    await page.getByRole('dialog', { name: 'Review backup' }).waitFor();
  }, 'Replace with backup', 'Restore backup'],
];

describe('the focus after a button that rebuilds the view', () => {
  for (const [name, document, view, before, label, focused] of CASES) {
    test(`${name} leaves it on "${focused}"`, async () => {
      const { page } = await openClock({ stored: document });
      if (view === 'settings') await openSettings(page);
      if (before) await before(page);
      await pressWithKeyboard(page, label);
      await focusSettlesOn(page, focused);
    });
  }
});

