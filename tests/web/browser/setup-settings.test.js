// The setup dialog, the settings view and the information dialogs of the
// built page in Debian's Chromium, with the fake back end as the bridge:
// setting a window from a preset, a backup round trip, a backup the page
// cannot restore, dialogs under the keyboard, a publication link and the
// narrow layout, each without a content-security violation or a page error.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { ORIGIN } from '../support/chromium-page.js';
import { document as storedDocument } from '../fixtures/documents.js';
import { clockSession } from './clock-session.js';

const session = clockSession();
const openClock = async (settings) => (await session.open(settings)).page;

const backend = (page, read) => page.evaluate(read);
const storedSchedule = (page) => backend(page, () => window.__backend.row?.data.preferences.schedule ?? null);
const statusLine = (page) => page.locator('div.message[role="status"]');

async function openBackupTools(page) {
  await page.getByRole('button', { name: 'Settings', exact: true }).click();
  await page.locator('details.data-tools > summary').click();
}

// No element is wider than the viewport: nothing scrolls sideways.
const overflowsSideways = (page) => page.evaluate(() => document.documentElement.scrollWidth > window.innerWidth);

describe('setting the window and the settings in a real engine', () => {
  test('the "16:8" preset sets 09:00 to 17:00, the clock follows it and it is stored', async () => {
    const page = await openClock();
    const edit = page.locator('[data-action="edit"]');
    await edit.click();
    const dialog = page.locator('.setup-dialog');
    await dialog.locator('.preset', { hasText: '16:8' }).click();
    assert.equal(await dialog.getByLabel('Eating starts').inputValue(), '09:00');
    assert.equal(await dialog.getByLabel('Eating ends').inputValue(), '17:00');
    assert.match(await dialog.locator('.schedule-preview').textContent(), /^Eat 09:00\u201317:00\. 8h eating · 16h fasting each day\.$/);
    assert.equal(await dialog.locator('.preset[aria-pressed="true"]').count(), 1);
    await dialog.getByRole('button', { name: 'Use this schedule' }).click();
    await page.waitForFunction(() => document.querySelector('.setup-dialog') === null);
    await page.waitForFunction(() => document.querySelector('.eyebrow')?.textContent === 'YOUR DAILY WINDOW');
    const schedule = await storedSchedule(page);
    assert.deepEqual([schedule.eatingStart, schedule.eatingEnd, schedule.enabled], ['09:00', '17:00', true]);
    assert.equal(await page.locator('.window-duration').textContent(), '8h eating \u00b7 16h fasting');
    assert.equal(await edit.textContent(), 'Edit window');
    assert.ok(await edit.evaluate((node) => node === document.activeElement), 'the focus returns to the edit button');
  });

  test('a saved backup restores into a fresh clock', async () => {
    const original = storedDocument();
    const page = await openClock({ stored: original });
    await openBackupTools(page);
    await page.getByRole('button', { name: 'Save backup' }).click();
    await page.waitForFunction(() => window.__backend.savedBackups.length === 1);
    const [text] = await backend(page, () => window.__backend.savedBackups);
    assert.match(text, /^\{\n {2}"/, 'written with two-space indentation');
    assert.equal(await statusLine(page).textContent(), 'Backup file saved.');
    const fresh = await openClock();
    await fresh.evaluate((backup) => { window.__backend.backupToRead = backup; }, text);
    await openBackupTools(fresh);
    await fresh.getByRole('button', { name: 'Restore backup' }).click();
    const review = fresh.getByRole('dialog', { name: 'Review backup' });
    const { eatingStart, eatingEnd } = original.preferences.schedule;
    assert.equal(await review.locator('p').first().textContent(), `Daily window: ${eatingStart}\u2013${eatingEnd}. Running.`);
    await review.getByRole('button', { name: 'Replace with backup' }).click();
    await fresh.waitForFunction(() => window.__backend.row !== null);
    assert.deepEqual(await storedSchedule(fresh), original.preferences.schedule);
    assert.equal(await statusLine(fresh).textContent(), 'Backup restored.');
  });

  test('a backup of an unsupported version is refused and nothing changes', async () => {
    const page = await openClock({ stored: storedDocument() });
    const before = await backend(page, () => window.__backend.row.revision);
    await page.evaluate(() => {
      window.__backend.backupToRead = JSON.stringify({ app: 'orvane', schemaVersion: 2 }, null, 2);
    });
    await openBackupTools(page);
    await page.getByRole('button', { name: 'Restore backup' }).click();
    await page.waitForFunction(() => /Cannot restore this file/.test(document.body.textContent));
    assert.match(await statusLine(page).textContent(), /^Cannot restore this file: .+\. Nothing changed\.$/);
    assert.equal(await page.getByRole('dialog', { name: 'Review backup' }).count(), 0);
    assert.equal(await backend(page, () => window.__backend.row.revision), before);
  });

  test('dialogs close with Escape and give the focus back', async () => {
    const page = await openClock({ stored: storedDocument() });
    const privacy = page.getByRole('button', { name: 'Privacy' }).first();
    await privacy.click();
    assert.equal(await page.getByRole('dialog', { name: 'Privacy' }).count(), 1);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.querySelector('dialog') === null);
    assert.ok(await privacy.evaluate((node) => node === document.activeElement));

    const edit = page.locator('[data-action="edit"]');
    await edit.click();
    await page.locator('.setup-dialog').waitFor();
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.querySelector('.setup-dialog') === null);
    assert.ok(await edit.evaluate((node) => node === document.activeElement));
    assert.equal((await backend(page, () => window.__backend.calls.filter((c) => c.command === 'commit_state'))).length, 0,
      'closing the setup stores nothing');
  });

  test('a publication link asks the back end to open it and the page stays', async () => {
    const page = await openClock({ stored: storedDocument() });
    await page.locator('[data-action="edit"]').click();
    const link = page.locator('.setup-dialog .research-panel .research-link').first();
    await link.waitFor();
    assert.match(await link.getAttribute('href'), /^https:\/\/doi\.org\/10\./);
    await link.click();
    await link.click({ button: 'middle' });
    await page.waitForFunction(() => window.__backend.opened.length === 2);
    const [first, second] = await backend(page, () => window.__backend.opened);
    assert.equal(first, second);
    assert.equal(page.url(), `${ORIGIN}/`);
    assert.equal(page.context().pages().length, 1, 'no new browsing context');
  });

  test('at 360 px neither the setup dialog nor the settings view scrolls sideways', async () => {
    const page = await openClock({ stored: storedDocument(), viewport: { width: 360, height: 600 } });
    await page.locator('[data-action="edit"]').click();
    await page.locator('.setup-dialog').waitFor();
    await page.locator('.setup-dialog .goal-filter > summary').click();
    assert.equal(await overflowsSideways(page), false, 'setup dialog');
    await page.keyboard.press('Escape');
    await openBackupTools(page);
    for (const summary of await page.locator('.settings-view details > summary').all()) await summary.click();
    assert.equal(await overflowsSideways(page), false, 'settings view');
  });
});
