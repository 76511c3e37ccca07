// The keyboard focus in the tracker and update dialogs, in Debian's Chromium
// with real key presses: after a button whose answer redraws the dialog, the
// focus is on the control that took the pressed one's place, or on the new
// screen's first field or heading; never on the page body or the dialog's
// close button.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { document as storedDocument } from '../fixtures/documents.js';
import { clockSession } from './clock-session.js';
import { settlesOn } from './settles.js';
import { PASSPHRASE, openTracker, unlock, verifyBackup } from './tracker-scenes.js';

const session = clockSession();
const TRACKER = 'dialog.logging-dialog';
const emptyLog = { secret: PASSPHRASE, records: { schemaVersion: 3, dailySessions: [], fastingSessions: [], entries: [], dailyLogs: [] } };

async function pressWithKeyboard(page, scope, name) {
  await page.locator(scope).getByRole('button', { name, exact: true }).focus();
  await page.keyboard.press('Enter');
}

// The focused element as a person would name it: a field by its label, anything else by its text.
const focusedName = (page) => page.evaluate(() => {
  const node = document.activeElement;
  const label = node?.closest('label.field')?.querySelector('.field-label')?.textContent;
  return `${node?.localName} "${label ?? node?.textContent.trim().slice(0, 40)}"`;
});

const focusSettlesOn = (page, wanted) => settlesOn(() => focusedName(page), wanted);

/** The locked tracker, its passphrase typed, its next unlock held until `window.__releaseUnlock()`. */
async function openTrackerHoldingUnlock() {
  const opened = await session.open({ log: emptyLog });
  const { page } = opened;
  await openTracker(page);
  await page.locator(TRACKER).getByLabel('Passphrase', { exact: true }).fill(PASSPHRASE);
  await page.evaluate(() => { window.__releaseUnlock = window.__backend.vault.holdNext('unlock'); });
  return opened;
}

describe('the focus in the tracker dialog', () => {
  // [case, stored log, what precedes the press, the button pressed, the focus after]
  const cases = [
    ['setting up', null, async (page) => {
      const dialog = page.locator(TRACKER);
      await dialog.getByLabel('Passphrase', { exact: true }).fill(PASSPHRASE);
      await dialog.getByLabel('Repeat passphrase').fill(PASSPHRASE);
      await dialog.getByLabel('Enable encrypted local logging').check();
    }, 'Enable local logging', 'button "Add day"'],
    ['a failed unlock', emptyLog, async (page) => {
      await page.locator(TRACKER).getByLabel('Passphrase', { exact: true }).fill('not my passphrase');
    }, 'Unlock logs', 'input "Passphrase"'],
    ['an unlock', emptyLog, async (page) => {
      await page.locator(TRACKER).getByLabel('Passphrase', { exact: true }).fill(PASSPHRASE);
    }, 'Unlock logs', 'button "Add day"'],
    ['"Save day"', emptyLog, async (page) => {
      await unlock(page);
      await page.locator(TRACKER).getByRole('button', { name: 'Add day' }).click();
      await page.locator(TRACKER).getByLabel('Weight (optional)').fill('80.5');
    }, 'Save day', 'button "Edit day"'],
    ['"Lock tracker"', emptyLog, (page) => unlock(page), 'Lock tracker', 'input "Passphrase"'],
  ];
  for (const [name, log, before, pressed, focused] of cases) {
    test(`${name}: ${focused}`, async () => {
      const { page } = await session.open({ log });
      await openTracker(page);
      await before(page);
      await pressWithKeyboard(page, TRACKER, pressed);
      await focusSettlesOn(page, focused);
    });
  }

  test('while a request runs the dialog holds the focus, and the next screen\'s control takes it', async () => {
    const { page } = await openTrackerHoldingUnlock();
    // Every frame drawn from the press on, until the next screen's control has the focus.
    await page.evaluate(() => {
      window.__focusSeen = new Set();
      const watch = () => {
        window.__focusSeen.add(document.activeElement?.localName ?? 'nothing');
        if (document.activeElement?.textContent !== 'Add day') requestAnimationFrame(watch);
      };
      requestAnimationFrame(watch);
    });
    await pressWithKeyboard(page, TRACKER, 'Unlock logs');
    await page.waitForFunction(() => document.querySelector('dialog.logging-dialog button[type="submit"]')?.disabled);
    assert.ok(await page.evaluate(() => document.activeElement.matches('dialog.logging-dialog')), 'the dialog holds the focus');
    await page.evaluate(() => window.__releaseUnlock());
    await focusSettlesOn(page, 'button "Add day"');
    const seen = await page.evaluate(() => [...window.__focusSeen]);
    assert.ok(!seen.includes('body') && !seen.includes('nothing'), `the focus was on ${seen.join(', ')}`);
  });

  test('the restore question is brought into view and focused once the backup is verified', async () => {
    const { page } = await session.open({ log: emptyLog, viewport: { width: 360, height: 600 } });
    await openTracker(page);
    await unlock(page);
    const dialog = page.locator(TRACKER);
    await verifyBackup(page, async (button) => {
      await button.focus();
      await page.keyboard.press('Enter');
    });
    await focusSettlesOn(page, 'h3 "Replace local logs?"');
    const shown = await dialog.evaluate((node) => {
      const question = node.querySelector('.restore-question').getBoundingClientRect();
      const box = node.getBoundingClientRect();
      return question.top >= box.top && question.bottom <= box.bottom;
    });
    assert.ok(shown, 'the question lies inside the dialog\'s visible part');
  });
});

describe('the focus in the update dialog', () => {
  const RELEASE = { phase: 'available', version: '0.2.0', notes: 'Fixes.', token: '0f9b6f7e-2c1d-4d8e-9a57-3b2c1d4e5f60' };
  const UPDATES = 'dialog.update-dialog';

  async function openUpdates() {
    const { page } = await session.open({ stored: storedDocument() });
    await page.getByRole('button', { name: 'Settings', exact: true }).click();
    await page.getByRole('button', { name: 'Check for updates' }).click();
    await page.locator(UPDATES).waitFor();
    return page;
  }
  const finish = (page, changes) => page.evaluate((outcome) => window.__backend.updates.finish(outcome), changes);

  test('"Check for updates" again: on "Cancel" while it checks, then on "Check for updates"', async () => {
    const page = await openUpdates();
    await finish(page, { phase: 'current' });
    await page.locator(UPDATES).getByText('You’re up to date.').waitFor();
    await pressWithKeyboard(page, UPDATES, 'Check for updates');
    await focusSettlesOn(page, 'button "Cancel"');
    await finish(page, { phase: 'current' });
    await focusSettlesOn(page, 'button "Check for updates"');
  });

  test('"Download update": on "Cancel" during the download, with progress reports arriving', async () => {
    const page = await openUpdates();
    await finish(page, RELEASE);
    await pressWithKeyboard(page, UPDATES, 'Download update');
    await page.evaluate(() => window.__backend.updates.progress(1000, 10_000));
    await focusSettlesOn(page, 'button "Cancel"');
    await page.evaluate(() => window.__backend.updates.progress(5000, 10_000));
    await focusSettlesOn(page, 'button "Cancel"');
  });
});
