// The tracker in the built page in Chromium, on the fake back end and its
// fake vault: setting up, recording a day, the lock on "logging-invalidated",
// an encrypted backup saved and restored, and the clock reset it blocks. Every
// test ends without a page error or a content-security-policy violation
// (zod runs jitless under the page's policy).
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { clockSession } from './clock-session.js';
import { PASSPHRASE, openTracker, unlock } from './tracker-scenes.js';

const session = clockSession();
const DIALOG = 'dialog.logging-dialog';
const status = (page) => page.locator(`${DIALOG} > .message`);
const backend = (page, read) => page.evaluate(read);

async function setUp(page) {
  await openTracker(page);
  const dialog = page.locator(DIALOG);
  await dialog.getByLabel('Passphrase', { exact: true }).fill(PASSPHRASE);
  await dialog.getByLabel('Repeat passphrase').fill(PASSPHRASE);
  await dialog.getByLabel('Enable encrypted local logging').check();
  await dialog.getByRole('button', { name: 'Enable local logging' }).click();
  await assertStatus(page, 'Tracker ready.');
}

async function assertStatus(page, text) {
  await page.locator(`${DIALOG} > .message:not([hidden])`, { hasText: text }).waitFor();
  assert.equal(await status(page).textContent(), text);
}

async function addDay(page, weight) {
  const dialog = page.locator(DIALOG);
  await dialog.getByRole('button', { name: 'Add day' }).click();
  await dialog.getByLabel('Weight (optional)').fill(weight);
  await dialog.getByLabel('Followed your fasting plan?').selectOption('yes');
  await dialog.getByRole('button', { name: 'Save day' }).click();
  await assertStatus(page, 'Day saved.');
}

describe('the tracker in Chromium', () => {
  test('set up, record a day, lock on "logging-invalidated", unlock and find the day again', async () => {
    const { page } = await session.open();
    await setUp(page);
    const dialog = page.locator(DIALOG);
    await addDay(page, '80.4');
    assert.deepEqual(await dialog.locator('.daily-entry dd').allTextContents(), ['80.4 kg', 'Yes']);
    const stored = await backend(page, () => window.__backend.vault.log.records.dailyLogs);
    assert.equal(stored.length, 1);
    assert.deepEqual([stored[0].weight, stored[0].followedPlan, stored[0].timeZone], [{ value: 80.4, unit: 'kg' }, true, 'Europe/Berlin']);

    await backend(page, () => {
      window.__backend.vault.lockFromOutside();
      window.__backend.emit('logging-invalidated', null);
    });
    await assertStatus(page, 'Logs locked; unsaved forms cleared.');
    assert.equal(await dialog.locator('.daily-entry').count(), 0);
    await unlock(page);
    assert.deepEqual(await dialog.locator('.daily-entry dd').allTextContents(), ['80.4 kg', 'Yes']);
    const sent = await backend(page, () => window.__backend.calls.filter((call) => call.command === 'logging_request').map((call) => JSON.parse(call.args.request).op));
    assert.deepEqual(sent, ['lock', 'enroll', 'save', 'lock', 'unlock']);
  });

  test('an encrypted backup saved, then previewed and restored over a changed log', async () => {
    const { page } = await session.open();
    await setUp(page);
    await addDay(page, '79');
    const dialog = page.locator(DIALOG);
    await dialog.locator('summary', { hasText: 'Backup and recovery' }).click();
    await dialog.locator('summary', { hasText: 'Save encrypted backup' }).click();
    await dialog.getByLabel('Backup passphrase', { exact: true }).fill('backup passphrase one');
    await dialog.getByLabel('Repeat backup passphrase').fill('backup passphrase one');
    await dialog.getByRole('button', { name: 'Save encrypted backup' }).click();
    await assertStatus(page, 'Backup saved. Keep its passphrase safe. Backup files do not expire automatically.');

    await dialog.getByRole('button', { name: 'Delete day' }).click();
    await dialog.getByRole('button', { name: 'Confirm deletion' }).click();
    await assertStatus(page, 'Day deleted.');
    await backend(page, () => { window.__backend.vault.fileToRead = window.__backend.vault.savedFiles[0]; });
    await dialog.getByRole('button', { name: 'Choose encrypted backup' }).click();
    await assertStatus(page, 'Backup selected. Enter its passphrase to preview it.');
    const preview = dialog.locator('details', { has: page.locator(':scope > summary', { hasText: 'Preview encrypted backup' }) });
    await preview.locator('summary').click();
    await preview.getByLabel('Backup passphrase', { exact: true }).fill('backup passphrase one');
    await dialog.getByRole('button', { name: 'Preview encrypted backup' }).click();
    await assertStatus(page, 'Backup verified. Review before replacing your logs.');
    await dialog.getByText('Replaces your tracker with 1 entry. Clock settings are kept.').waitFor();
    await dialog.getByRole('button', { name: 'Replace local logs from backup' }).click();
    await assertStatus(page, 'Local logs replaced from the encrypted backup. Clock settings are unchanged.');
    assert.deepEqual(await dialog.locator('.daily-entry dd').allTextContents(), ['79 kg', 'Yes']);
  });

  test('"Reset clock" stays blocked while a log exists, and asks once it is deleted', async () => {
    const { page } = await session.open({ log: { secret: PASSPHRASE, records: { schemaVersion: 3, dailySessions: [], fastingSessions: [], entries: [], dailyLogs: [] } } });
    await page.getByRole('button', { name: 'Settings', exact: true }).click();
    await page.locator('.settings-view details.data-tools > summary').click();
    await page.getByRole('button', { name: 'Reset clock' }).click();
    await page.getByText('Delete your logs in Fasting tracker before resetting.', { exact: false }).waitFor();
    assert.equal(await page.locator('dialog[open]').count(), 0);

    await page.getByRole('button', { name: 'Open Fasting tracker' }).click();
    await unlock(page);
    const dialog = page.locator(DIALOG);
    await dialog.locator('summary', { hasText: 'Privacy & storage' }).click();
    await dialog.getByRole('button', { name: 'Delete tracker data' }).click();
    await dialog.getByRole('button', { name: 'Confirm deletion' }).click();
    await assertStatus(page, 'Local logging turned off and logs deleted. Outside copies are unchanged.');
    await dialog.getByRole('button', { name: 'Back to clock' }).click();
    await page.getByRole('button', { name: 'Reset clock' }).click();
    await page.locator('dialog[open]', { hasText: 'Reset this clock?' }).waitFor();
  });
});
