// The tracker dialog at the largest log the page allows (1,000 sessions,
// 9,910 notes, 90 daily logs), in Debian's Chromium on the fake back end and
// its fake vault, against the same DOM built from texts formatted in
// advance, measured in one run on one page. Prints ratios; asserts nothing.
//
//   node bench/tracker_redraw.mjs <web-dist directory>
//
// Three figures, each up to a forced layout:
//   - redraw: "Cancel" on the day form, which redraws the body with the day
//     list (and "Earlier records" closed), median;
//   - unlock: from "Unlock logs" to the day list in place (the page's checks
//     of the reply included; the fake vault answers at once), median;
//   - earlier records: opening "Earlier records", which writes its 10,910
//     records, median.
// The baseline of each builds the same elements, classes and texts (taken
// from the page's own drawing) into the same place, with nothing to format.
// ORVANE_BENCH_ROUNDS sets the rounds per figure (default 9).

import { launchChromium, openPage, ORIGIN } from '../tests/web/support/chromium-page.js';
import { addFakeBackend } from '../tests/web/browser/fake-backend.js';
import { document as storedDocument } from '../tests/web/fixtures/documents.js';
import { largestLog } from '../tests/web/fixtures/largest-log.js';
import {
  DIALOG, baselineBodyOnce, baselineEarlierOnce, earlierOnce, elementCount, installHelpers, lockNow, median,
  printRatio, redrawOnce, unlockOnce,
} from './tracker_page.mjs';

const ROUNDS = Math.max(3, Number(process.env.ORVANE_BENCH_ROUNDS ?? 9));
const ZONE = 'Europe/Berlin';
const SECRET = 'correct horse battery';
const OPTIONS = { background: false, notifications: true, autostart: false };

function fail(message) {
  console.error(`tracker_redraw: ${message}`);
  process.exit(1);
}

async function main() {
  const dist = process.argv[2];
  if (!dist) fail('usage: node bench/tracker_redraw.mjs <web-dist directory>');
  const browser = await launchChromium();
  try {
    const { page, context, record } = await openPage(browser, { '/': `${dist.replace(/\/$/, '')}/` },
      { contextOptions: { viewport: { width: 1100, height: 900 }, timezoneId: ZONE } });
    await page.addInitScript(installHelpers);
    const records = largestLog(Date.now() - 60_000, ZONE);
    await addFakeBackend(page, { stored: storedDocument(), zone: ZONE, options: OPTIONS, log: { secret: SECRET, records } });
    await page.goto(`${ORIGIN}/`);
    await page.waitForSelector('.clock-view .dial');
    await page.getByRole('button', { name: 'Fasting tracker', exact: true }).click();
    await page.locator(DIALOG).getByRole('button', { name: 'Unlock logs' }).waitFor();

    const unlock = [];
    for (let round = 0; round < ROUNDS; round += 1) {
      unlock.push(await page.evaluate(unlockOnce, SECRET));
      if (round < ROUNDS - 1) {
        await page.evaluate(lockNow);
        await page.locator(DIALOG).getByRole('button', { name: 'Unlock logs' }).waitFor();
      }
    }
    if (await page.locator(`${DIALOG} .daily-entry`).count() !== records.dailyLogs.length) fail('the day list is not complete');
    const redraw = [];
    const baselineBody = [];
    const earlier = [];
    const baselineEarlier = [];
    for (let round = 0; round < ROUNDS; round += 1) {
      redraw.push(await page.evaluate(redrawOnce));
      baselineBody.push(await page.evaluate(baselineBodyOnce));
    }
    for (let round = 0; round < ROUNDS; round += 1) {
      earlier.push(await page.evaluate(earlierOnce, records.entries.length + records.dailySessions.length + records.fastingSessions.length));
      baselineEarlier.push(await page.evaluate(baselineEarlierOnce));
    }
    if (record.errors.length) fail(`page errors: ${record.errors.join('; ')}`);

    const nodes = await page.evaluate(elementCount);
    console.log(`tracker  Chromium, ${ROUNDS} rounds; ${records.dailyLogs.length} days, ${records.entries.length} notes, `
      + `${records.dailySessions.length + records.fastingSessions.length} sessions; ${nodes} elements with Earlier records open`);
    console.log('tracker  baseline: the same elements and texts, formatted in advance, built into the same place');
    printRatio('redraw (median)', median(redraw), median(baselineBody));
    printRatio('unlock to list (median)', median(unlock), median(baselineBody));
    printRatio('earlier records (median)', median(earlier), median(baselineEarlier));
    await context.close();
  } finally {
    await browser.close();
  }
}

await main();
