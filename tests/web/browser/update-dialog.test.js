// The update dialog of the built page in Debian's Chromium, on the fake back
// end: opened from the settings view, a check that finds a release, its
// notes, a download with progress events, the installation with the dialog
// locked, and a download cancelled by closing. Each test ends without a
// content-security violation or a page error (clockSession checks).
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { document as storedDocument } from '../fixtures/documents.js';
import { clockSession } from './clock-session.js';
import { pressEscapeAtRefusingDialog } from './escape-presses.js';

const session = clockSession();

const TOKEN = '0f9b6f7e-2c1d-4d8e-9a57-3b2c1d4e5f60';
const RELEASE = { phase: 'available', version: '0.2.0', notes: 'Fixes the reminder sound.\nA clearer dial.', token: TOKEN };

const updates = (page, run, ...args) => page.evaluate(run, ...args);
const sentOps = (page) => page.evaluate(() => window.__backend.calls
  .filter((call) => call.command === 'desktop_update').map((call) => call.args.request));

async function openUpdates() {
  const { page } = await session.open({ stored: storedDocument() });
  await page.getByRole('button', { name: 'Settings', exact: true }).click();
  const opener = page.getByRole('button', { name: 'Check for updates' });
  await opener.click();
  const dialog = page.getByRole('dialog', { name: 'App updates' });
  await dialog.waitFor();
  return { page, dialog, opener };
}

const statusOf = (dialog) => dialog.getByRole('status');
const focusedLabel = (page) => page.evaluate(() => document.activeElement?.textContent);

describe('updating from the settings view in a real engine', () => {
  test('check, read the notes, download with progress, install', async () => {
    const { page, dialog } = await openUpdates();
    assert.equal(await statusOf(dialog).textContent(), 'Checking for updates…');
    assert.equal(await dialog.locator('p.small.muted').first().textContent(), 'Version 0.1.3');
    await updates(page, (release) => window.__backend.updates.finish(release), RELEASE);
    await statusOf(dialog).filter({ hasText: 'Version 0.2.0 is available.' }).waitFor();

    const notes = dialog.locator('.update-notes');
    assert.equal(await notes.isVisible(), false, 'collapsed at first');
    await dialog.getByText('What’s new').click();
    assert.equal(await notes.innerText(), RELEASE.notes);
    assert.equal(await notes.evaluate((node) => getComputedStyle(node).whiteSpace), 'pre-wrap');

    // By keyboard: the focus follows to the button that takes the pressed one's place.
    await dialog.getByRole('button', { name: 'Download update' }).focus();
    await page.keyboard.press('Enter');
    const bar = dialog.getByRole('progressbar', { name: 'Update download' });
    await bar.waitFor();
    assert.equal(await focusedLabel(page), 'Cancel');
    assert.equal(await bar.evaluate((node) => node.position), -1, 'indeterminate until the size is known');
    for (const downloaded of [400, 800, 1200]) {
      await updates(page, (bytes) => window.__backend.updates.progress(bytes, 1200), downloaded);
      assert.equal(await bar.evaluate((node) => node.value), downloaded);
    }
    assert.equal(await focusedLabel(page), 'Cancel', 'kept through the progress events');
    const barBox = await bar.boundingBox();
    assert.equal(Math.round(barBox.height), 18);

    await updates(page, () => window.__backend.updates.finish({ phase: 'ready' }));
    await statusOf(dialog).filter({ hasText: 'Ready to install.' }).waitFor();
    await dialog.getByText('The app will restart. Your settings and tracker records are kept.').waitFor();
    await dialog.getByRole('button', { name: 'Install and restart' }).click();
    await statusOf(dialog).filter({ hasText: 'Installing update…' }).waitFor();
    await dialog.getByText('Keep the app open. Your system may ask for permission.').waitFor();

    for (const node of await dialog.getByRole('button').all()) assert.equal(await node.isDisabled(), true);
    await page.keyboard.press('Escape');
    assert.equal(await dialog.isVisible(), true, 'Escape does nothing while installing');
    assert.deepEqual((await sentOps(page)).map((request) => request.op), ['status', 'check', 'download', 'install']);
    assert.deepEqual((await sentOps(page)).slice(2), [{ op: 'download', token: TOKEN }, { op: 'install', token: TOKEN }]);

    await updates(page, () => window.__backend.updates.emit({ phase: 'installed' }));
    await statusOf(dialog).filter({ hasText: 'Restarting…' }).waitFor();
  });

  test('closing during a download cancels it and gives the focus back to the opener', async () => {
    const { page, dialog, opener } = await openUpdates();
    await updates(page, (release) => window.__backend.updates.finish(release), RELEASE);
    await dialog.getByRole('button', { name: 'Download update' }).click();
    await updates(page, () => window.__backend.updates.progress(10, 100));
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.querySelector('dialog') === null);
    assert.equal(await updates(page, () => window.__backend.updates.status.phase), 'idle');
    assert.deepEqual((await sentOps(page)).map((request) => request.op), ['status', 'check', 'download', 'cancel']);
    assert.ok(await opener.evaluate((node) => node === document.activeElement));
  });

  test('while installing, Escape again and again leaves the dialog open and drawing', async () => {
    const { page, dialog } = await openUpdates();
    await updates(page, (release) => window.__backend.updates.finish({ ...release, phase: 'ready' }), RELEASE);
    await dialog.getByRole('button', { name: 'Install and restart' }).click();
    await statusOf(dialog).filter({ hasText: 'Installing update…' }).waitFor();
    await pressEscapeAtRefusingDialog(page, 'dialog.update-dialog');
    await updates(page, () => window.__backend.updates.finish({ phase: 'error', error: 'install-failed', token: null }));
    await statusOf(dialog).filter({ hasText: 'The update could not be installed.' }).waitFor();
    assert.equal(await dialog.getByRole('button', { name: 'Done' }).isDisabled(), false);
    assert.ok(!(await sentOps(page)).some((request) => request.op === 'cancel'));
  });

  test('a failed check shows its reason and the dialog checks again when reopened', async () => {
    const { page, dialog, opener } = await openUpdates();
    await updates(page, () => window.__backend.updates.finish({ phase: 'error', error: 'network' }));
    await statusOf(dialog).filter({ hasText: 'Could not connect. Check your connection and try again.' }).waitFor();
    await dialog.getByRole('button', { name: 'Done' }).click();
    await page.waitForFunction(() => document.querySelector('dialog') === null);
    await opener.click();
    await statusOf(page.getByRole('dialog', { name: 'App updates' })).filter({ hasText: 'Checking for updates…' }).waitFor();
    assert.deepEqual((await sentOps(page)).map((request) => request.op), ['status', 'check', 'check']);
  });
});
