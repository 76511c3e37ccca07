// The built page in Debian's Chromium with a fake back end as the bridge: the
// first run's example, the full-screen clock and a live time-zone change,
// each without a content-security violation or a page error.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { document as storedDocument } from '../fixtures/documents.js';
import { clockSession } from './clock-session.js';

const { open: openClock } = clockSession();

const sent = (page, command) => page.evaluate((name) => window.__backend.calls.filter((call) => call.command === name).map((call) => call.args), command);
const shown = (page, selector) => page.locator(selector).isVisible();

describe('the clock in a real engine', () => {
  test('a first run shows the example schedule on the dial', async () => {
    const { page } = await openClock();
    assert.equal(await page.locator('.eyebrow').textContent(), 'EXAMPLE SCHEDULE');
    assert.equal(await page.locator('.phase-label').textContent(), 'Example only');
    assert.equal(await page.locator('.countdown').textContent(), '24 hours');
    assert.equal(await page.locator('[data-action="edit"]').textContent(), 'Set my window');
    assert.equal(await page.locator('.window-duration').textContent(), '10h eating \u00b7 14h fasting');
    assert.equal(await page.locator('.dial .dial-label').count(), 8);
    // The arc is drawn with its stroke from the style sheet.
    const stroke = await page.locator('.dial-eating').evaluate((node) => getComputedStyle(node).stroke);
    assert.equal(stroke, 'rgb(214, 160, 81)');
    assert.equal(await shown(page, '.exit-wall'), false);
    assert.equal((await sent(page, 'commit_state')).length, 0, 'the example is never stored');
    await page.waitForFunction(() => window.__backend.calls.some((call) => call.command === 'replace_reminders'));
    assert.ok((await sent(page, 'replace_reminders')).every((plan) => plan.items.length === 0), 'and sets no reminders');
  });

  test('the full-screen clock hides everything but the clock, and Escape leaves it', async () => {
    const { page } = await openClock({ stored: storedDocument() });
    assert.equal(await page.locator('.eyebrow').textContent(), 'YOUR DAILY WINDOW');
    const symbolFont = await page.evaluate(() => document.fonts.load('16px "Orvane Symbol"', '\u26f6')
      .then((faces) => faces.map((face) => face.status)));
    assert.deepEqual(symbolFont, ['loaded'], 'the button\'s square comes from the page\'s own font');
    await page.getByRole('button', { name: '\u26f6 Full-screen clock' }).click();
    await page.waitForFunction(() => window.__backend.fullScreen === true);
    assert.ok(await page.evaluate(() => document.body.classList.contains('wall-view')));
    for (const hidden of ['.site-header', '.site-footer', '.utility-strip', '.clock-actions', '.fullscreen-button']) {
      assert.equal(await shown(page, hidden), false, hidden);
    }
    assert.equal(await shown(page, '.exit-wall'), true);

    await page.getByRole('button', { name: 'Dim clock' }).click();
    assert.match(await page.evaluate(() => getComputedStyle(document.body).filter), /brightness\(0\.65\)/);
    // The filter reaches the background only where the body paints it itself; the root paints the rest dimmed.
    const [root, body] = await page.evaluate(() => [document.documentElement, document.body].map((node) => getComputedStyle(node).backgroundColor));
    assert.equal(body, 'rgb(247, 246, 242)', 'the body paints the page background under its filter');
    assert.notEqual(root, body, 'the root\'s canvas is dimmed too');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.__backend.fullScreen === false);
    assert.equal(await shown(page, '.site-header'), true);
    assert.deepEqual((await sent(page, 'plugin:window|set_fullscreen')).map((args) => args.value), [true, false]);
  });

  test('a live change of the time zone is announced and recorded', async () => {
    const { page, cdp } = await openClock({ stored: storedDocument() });
    await cdp.send('Emulation.setTimezoneOverride', { timezoneId: 'America/New_York' });
    await page.locator('.message').getByText('Your window now follows America/New York. Recorded entries keep their original zone.')
      .waitFor();
    await page.waitForFunction(() => window.__backend.row.data.preferences.lastKnownTimeZone === 'America/New_York');
    assert.match(await page.locator('.zone-label').textContent(), /^America\/New York/);
    const withdrawals = (await sent(page, 'replace_reminders')).filter((plan) => plan.items.length === 0);
    assert.ok(withdrawals.some((plan) => plan.zone === 'America/New_York'), 'the reminders were reset for the new zone');
  });
});
