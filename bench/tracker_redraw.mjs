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

const ROUNDS = Math.max(3, Number(process.env.ORVANE_BENCH_ROUNDS ?? 9));
const ZONE = 'Europe/Berlin';
const SECRET = 'correct horse battery';
const OPTIONS = { background: false, notifications: true, autostart: false };
const DIALOG = 'dialog.logging-dialog';

function fail(message) {
  console.error(`tracker_redraw: ${message}`);
  process.exit(1);
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// In the page: helpers the measurements share, kept on window.__bench.
function installHelpers() {
  const body = () => document.querySelector('dialog.logging-dialog .logging-body');
  const buttonNamed = (name) => [...body().querySelectorAll('button')].find((node) => node.textContent === name);
  const layout = () => document.body.offsetHeight;
  // The elements as plain descriptions: tag, class, own text, children.
  const describe = (node) => (node.nodeType === Node.TEXT_NODE
    ? { text: node.data }
    : {
      tag: node.localName,
      className: node.getAttribute('class'),
      open: node.localName === 'details' && node.open,
      children: [...node.childNodes].map(describe),
    });
  const build = (description) => {
    if (description.text !== undefined) return document.createTextNode(description.text);
    const node = document.createElement(description.tag);
    if (description.className !== null) node.className = description.className;
    if (description.open) node.open = true;
    for (const child of description.children) node.append(build(child));
    return node;
  };
  window.__bench = {
    body, buttonNamed, layout, describe, build,
    // Waits for the selector inside the body, resolving with the time since `start`.
    until: (selector, start) => new Promise((resolve) => {
      const done = () => {
        if (!body()?.querySelector(selector)) return false;
        layout();
        resolve(performance.now() - start);
        return true;
      };
      if (done()) return;
      const observer = new MutationObserver(() => { if (done()) observer.disconnect(); });
      observer.observe(document.body, { childList: true, subtree: true });
    }),
  };
}

async function unlockOnce(page) {
  await page.locator(DIALOG).getByLabel('Passphrase', { exact: true }).fill(SECRET);
  return page.evaluate(() => {
    const { buttonNamed, until } = window.__bench;
    const start = performance.now();
    const waited = until('.daily-entry', start);
    buttonNamed('Unlock logs').click();
    return waited;
  });
}

async function lock(page) {
  await page.evaluate(() => window.__bench.buttonNamed('Lock tracker').click());
  await page.locator(DIALOG).getByRole('button', { name: 'Unlock logs' }).waitFor();
}

// "Add day", then the timed "Cancel": one redraw back to the day list.
const redrawOnce = (page) => page.evaluate(() => {
  const { buttonNamed, layout } = window.__bench;
  buttonNamed('Add day').click();
  layout();
  const start = performance.now();
  buttonNamed('Cancel').click();
  layout();
  return performance.now() - start;
});

// Opens the freshly drawn "Earlier records"; its content is written before the next task.
const earlierOnce = (page) => page.evaluate(async () => {
  const { body, buttonNamed, layout } = window.__bench;
  buttonNamed('Add day').click();
  buttonNamed('Cancel').click();
  layout();
  const summary = [...body().querySelectorAll('details > summary')].find((node) => node.textContent === 'Earlier records');
  const start = performance.now();
  summary.click();
  await Promise.resolve();
  layout();
  const taken = performance.now() - start;
  if (summary.parentElement.querySelectorAll('.entry').length === 0) throw new Error('Earlier records stayed empty');
  return taken;
});

// The body as drawn, rebuilt from its descriptions into the same place.
const baselineBodyOnce = (page) => page.evaluate(() => {
  const { body, describe, build, layout } = window.__bench;
  const descriptions = [...body().childNodes].map(describe);
  const kept = [...body().childNodes];
  layout();
  const start = performance.now();
  body().replaceChildren(...descriptions.map(build));
  layout();
  const taken = performance.now() - start;
  body().replaceChildren(...kept);
  return taken;
});

// The open "Earlier records" content, rebuilt from its descriptions.
const baselineEarlierOnce = (page) => page.evaluate(() => {
  const { body, describe, build, layout } = window.__bench;
  const details = [...body().querySelectorAll('details')].find((node) => node.querySelector(':scope > summary').textContent === 'Earlier records');
  const records = [...details.children].slice(2);
  const descriptions = records.map(describe);
  for (const node of records) node.remove();
  layout();
  const start = performance.now();
  details.append(...descriptions.map(build));
  layout();
  return performance.now() - start;
});

function print(name, page, baseline) {
  const ms = (value) => `${value.toFixed(1)} ms`;
  const ratio = baseline > 0 ? (page / baseline).toFixed(2) : 'inf';
  console.log(`tracker_redraw  ${name.padEnd(24)} page ${ms(page).padStart(10)}  baseline ${ms(baseline).padStart(10)}  ratio ${ratio}`);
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
      unlock.push(await unlockOnce(page));
      if (round < ROUNDS - 1) await lock(page);
    }
    if (await page.locator(`${DIALOG} .daily-entry`).count() !== records.dailyLogs.length) fail('the day list is not complete');
    const redraw = [];
    const baselineBody = [];
    const earlier = [];
    const baselineEarlier = [];
    for (let round = 0; round < ROUNDS; round += 1) {
      redraw.push(await redrawOnce(page));
      baselineBody.push(await baselineBodyOnce(page));
    }
    for (let round = 0; round < ROUNDS; round += 1) {
      earlier.push(await earlierOnce(page));
      baselineEarlier.push(await baselineEarlierOnce(page));
    }
    if (record.errors.length) fail(`page errors: ${record.errors.join('; ')}`);

    const nodes = await page.evaluate(() => window.__bench.body().querySelectorAll('*').length);
    console.log(`tracker_redraw  ${ROUNDS} rounds; ${records.dailyLogs.length} days, ${records.entries.length} notes, `
      + `${records.dailySessions.length + records.fastingSessions.length} sessions; ${nodes} elements with Earlier records open`);
    console.log('tracker_redraw  baseline: the same elements and texts, formatted in advance, built into the same place');
    print('redraw (median)', median(redraw), median(baselineBody));
    print('unlock to list (median)', median(unlock), median(baselineBody));
    print('earlier records (median)', median(earlier), median(baselineEarlier));
    await context.close();
  } finally {
    await browser.close();
  }
}

await main();
