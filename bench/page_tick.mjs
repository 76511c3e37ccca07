// The page's own work per one-second tick, in Debian's Chromium with the
// fake back end as the bridge: the clock view shown against the same page on
// another view (the settings view, where the tick still plans and runs the
// chime scheduler but redraws no dial), measured in one run on one page.
// Prints ratios; asserts nothing.
//
//   node bench/page_tick.mjs <web-dist directory>
//
// Three figures per view:
//   - tick handler: performance.now() around the page's one-second timer
//     (zone check, status, dial and countdown, chime scheduler), median;
//   - heartbeat: around the back end's per-second event, whose handler plans
//     the native reminders (the fake back end's own share is a map look-up),
//     median;
//   - main thread: CDP Performance TaskDuration and ScriptDuration per second
//     of wall time, which also holds the style, layout and paint the tick
//     causes after its handler returns.
// ORVANE_BENCH_TICKS sets the ticks sampled per view (default 20); each view
// settles for 3 s first.

import { launchChromium, openPage, ORIGIN } from '../tests/web/support/chromium-page.js';
import { installFakeBackend } from '../tests/web/browser/fake-backend.js';
import { document as storedDocument } from '../tests/web/fixtures/documents.js';

const TICKS = Math.max(3, Number(process.env.ORVANE_BENCH_TICKS ?? 20));
const SETTLE_MS = 3000;
const OPTIONS = { background: false, notifications: true, autostart: false };
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function fail(message) {
  console.error(`page_tick: ${message}`);
  process.exit(1);
}

// Runs in the page before anything else: every one-second interval callback
// is timed and its durations kept per timer, in the order the timers were
// started (the fake back end's heartbeat first, then the page's tick).
function timeSecondIntervals() {
  const started = globalThis.setInterval;
  const timers = [];
  window.__secondTimers = timers;
  globalThis.setInterval = function setInterval(callback, delay, ...rest) {
    if (delay !== 1000 || typeof callback !== 'function') return started(callback, delay, ...rest);
    const durations = [];
    timers.push(durations);
    return started(function timed(...args) {
      const begin = performance.now();
      try {
        return callback.apply(this, args);
      } finally {
        durations.push(performance.now() - begin);
      }
    }, delay, ...rest);
  };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

async function metrics(cdp) {
  const { metrics: list } = await cdp.send('Performance.getMetrics');
  return Object.fromEntries(list.map(({ name, value }) => [name, value]));
}

// One stretch on the view now shown: the timers' durations taken during it
// and the main thread's time per second.
async function sample(page, cdp) {
  await sleep(SETTLE_MS);
  const counts = await page.evaluate(() => window.__secondTimers.map((durations) => durations.length));
  const before = await metrics(cdp);
  const wallStart = performance.now();
  await sleep(TICKS * 1000);
  const after = await metrics(cdp);
  const seconds = (performance.now() - wallStart) / 1000;
  const taken = await page.evaluate((from) => window.__secondTimers.map((durations, index) => durations.slice(from[index])), counts);
  if (taken.length < 2 || taken.some((durations) => durations.length < TICKS - 1)) {
    fail(`expected the heartbeat and the tick to run about ${TICKS} times, saw ${taken.map((d) => d.length).join(', ')}`);
  }
  return {
    heartbeat: median(taken[0]),
    tick: median(taken[1]),
    task: ((after.TaskDuration - before.TaskDuration) / seconds) * 1000,
    script: ((after.ScriptDuration - before.ScriptDuration) / seconds) * 1000,
  };
}

function print(name, clock, baseline) {
  const ms = (value) => `${value.toFixed(3)} ms`;
  const ratio = baseline > 0 ? (clock / baseline).toFixed(2) : 'inf';
  console.log(`page_tick  ${name.padEnd(22)} clock ${ms(clock).padStart(10)}  baseline ${ms(baseline).padStart(10)}  ratio ${ratio}`);
}

async function main() {
  const dist = process.argv[2];
  if (!dist) fail('usage: node bench/page_tick.mjs <web-dist directory>');
  const browser = await launchChromium();
  try {
    const { page, context, record } = await openPage(browser, { '/': `${dist.replace(/\/$/, '')}/` });
    await page.addInitScript(timeSecondIntervals);
    await page.addInitScript(installFakeBackend, { stored: storedDocument(), zone: 'Europe/Berlin', options: OPTIONS });
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setTimezoneOverride', { timezoneId: 'Europe/Berlin' });
    await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
    await page.goto(`${ORIGIN}/`);
    await page.waitForSelector('.clock-view .dial');

    const clock = await sample(page, cdp);
    await page.locator('.nav-button', { hasText: 'Settings' }).click();
    await page.waitForSelector('.settings-view');
    if (await page.locator('.clock-view').count() !== 0) fail('the clock view stayed on the page');
    const baseline = await sample(page, cdp);

    if (record.errors.length) fail(`page errors: ${record.errors.join('; ')}`);
    console.log(`page_tick  ${TICKS} ticks per view; baseline: the settings view of the same page`);
    print('tick handler (median)', clock.tick, baseline.tick);
    print('heartbeat (median)', clock.heartbeat, baseline.heartbeat);
    print('main thread per s', clock.task, baseline.task);
    print('script per s', clock.script, baseline.script);
  } finally {
    await browser.close();
  }
}

await main();
