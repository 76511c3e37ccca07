// The tracker dialog at the largest log the page allows (1,000 sessions,
// 9,910 notes, 90 daily logs) in the real program: the test build under
// WebKitWebDriver in a private X server, its real vault (Argon2id,
// libsodium, SQLite) in a throw-away home, and python3-dbusmock's logind on
// the private bus, without which the private log stays off. Prints ratios;
// asserts nothing.
//
//   node bench/tracker_window.mjs <orvane-test-build>
//
// Figures, each up to a forced layout:
//   - redraw: "Cancel" on the day form, which redraws the body with the day
//     list, median, against the same elements and texts built from their
//     descriptions into the same place;
//   - unlock to list: from "Unlock logs" to the day list in place (polled, so
//     a slow unlock meets no single WebDriver time limit), median,
//     against the back end's own unlock: the same request sent straight
//     through the bridge from the page (key derivation, reading and opening
//     the vault, the reply's transfer and its JSON), median; the difference
//     is what the page adds;
//   - earlier records: opening "Earlier records", which writes its 10,910
//     records, median, against the same built from descriptions.
// ORVANE_BENCH_ROUNDS sets the rounds per figure (default 5).

import path from 'node:path';

import { largestLog } from '../tests/web/fixtures/largest-log.js';
import { eventually, startLogind } from '../tests/window/window_checks.mjs';
import { fail, rerunInsideDisplay } from './bench_desktop.mjs';
import {
  DIALOG, baselineBodyOnce, baselineEarlierOnce, earlierOnce, elementCount, installHelpers, lockNow, median,
  printRatio, redrawOnce, unlockOnce, unlockResult,
} from './tracker_page.mjs';
import { openAutomatedProgram } from './webdriver_client.mjs';

const INNER_FLAG = '--inside-display';
const ROUNDS = Math.max(3, Number(process.env.ORVANE_BENCH_ROUNDS ?? 5));
const APP_PAGE = 'clock://localhost/index.html';
const SECRET = 'a long enough passphrase for the benchmark';
// Key derivation on a loaded machine.
const SLOW_MS = 120000;

// Runs a function of tracker_page.mjs in the page, with its arguments.
const inPage = (session, fn, ...args) => session.executeAsync(`
  const done = arguments[arguments.length - 1];
  Promise.resolve().then(() => (${fn}).apply(null, [...arguments].slice(0, -1)))
    .then((value) => done({ value }), (error) => done({ error: String(error?.stack ?? error) }));`, args)
  .then((answer) => {
    if ('error' in answer) throw new Error(`${fn.name}: ${answer.error}`);
    return answer.value;
  });

// One logging_request through the bridge; resolves {ms, reply} or {error}.
const request = (session, body) => session.executeAsync(`
  const done = arguments[arguments.length - 1];
  const start = performance.now();
  window.__orvane_shell.invoke('logging_request', { request: arguments[0] }).then(
    (reply) => done({ ms: performance.now() - start, reply: { state: reply.state, revision: reply.revision } }),
    (error) => done({ error: String(error) }));`, [JSON.stringify(body)]);

async function reply(session, body) {
  const answer = await request(session, body);
  if (answer.error) fail(`${body.op}: ${answer.error}`);
  return answer;
}

// The button, enabled: the dialog disables its controls while a request (a lock, too) is on its way.
const showsButton = (session, name) => session.execute(`
  return [...document.querySelectorAll(${JSON.stringify(`${DIALOG} button`)})]
    .some((node) => node.textContent === arguments[0] && !node.disabled);`,
[name]);

async function openPage(session) {
  await session.navigate(APP_PAGE);
  await eventually('the clock showing', () => session.execute("return Boolean(document.querySelector('.dial-wrap .dial'));"));
}

async function inside(program) {
  const desktop = { env: process.env };
  const { logind } = await startLogind(desktop, { auto: true });
  const session = await openAutomatedProgram(program);
  try {
    await openPage(session);
    const zone = await session.execute('return Intl.DateTimeFormat().resolvedOptions().timeZone;');
    // Within the 90 days the vault keeps, so it stores every record.
    const records = largestLog(Date.now() - 60_000, zone, { sessionDays: 86 });

    // Enrol, store the largest log, lock.
    const status = await reply(session, { op: 'status' });
    if (status.reply.state !== 'off') fail(`the log is ${status.reply.state}, not off`);
    const enrolled = await session.executeAsync(`
      const done = arguments[arguments.length - 1];
      window.__orvane_shell.invoke('logging_request', { request: arguments[0] })
        .then((r) => done({ revision: r.revision, lease: r.lease }), (e) => done({ error: String(e) }));`,
    [JSON.stringify({ op: 'enroll', expected: status.reply.revision, secret: SECRET, consent: true })]);
    if (enrolled.error) fail(`enroll: ${enrolled.error}`);
    await reply(session, { op: 'save', expected: enrolled.revision, lease: enrolled.lease, records });
    let locked = await reply(session, { op: 'lock' });

    // The back end's own unlock, straight through the bridge.
    const backEnd = [];
    for (let round = 0; round < ROUNDS; round += 1) {
      const opened = await reply(session, { op: 'unlock', expected: locked.reply.revision, secret: SECRET });
      if (opened.reply.state !== 'unlocked') fail(`unlock answered ${opened.reply.state}`);
      backEnd.push(opened.ms);
      locked = await reply(session, { op: 'lock' });
    }

    // A fresh page, so the tracker learns the vault's state from its own status request.
    await openPage(session);
    await session.execute(`(${installHelpers})();
      [...document.querySelectorAll('button')].find((node) => node.textContent === 'Fasting tracker').click();`);
    await eventually('the unlock screen', () => showsButton(session, 'Unlock logs'), SLOW_MS);
    const unlock = [];
    for (let round = 0; round < ROUNDS; round += 1) {
      await inPage(session, unlockOnce, SECRET);
      const result = await eventually('the day list after "Unlock logs"', async () => {
        const answer = await inPage(session, unlockResult);
        return answer.ms === undefined ? false : answer;
      }, SLOW_MS).catch(async (error) => fail(`${error.message}; the dialog says ${JSON.stringify(await inPage(session, unlockResult))}`));
      unlock.push(result.ms);
      if (round < ROUNDS - 1) {
        await inPage(session, lockNow);
        await eventually('the unlock screen', () => showsButton(session, 'Unlock logs'), SLOW_MS);
      }
    }
    const days = await session.execute(`return document.querySelectorAll(${JSON.stringify(`${DIALOG} .daily-entry`)}).length;`);
    if (days !== records.dailyLogs.length) fail(`the day list shows ${days} days, not ${records.dailyLogs.length}`);

    const redraw = [];
    const baselineBody = [];
    const earlier = [];
    const baselineEarlier = [];
    for (let round = 0; round < ROUNDS; round += 1) {
      redraw.push(await inPage(session, redrawOnce));
      baselineBody.push(await inPage(session, baselineBodyOnce));
    }
    for (let round = 0; round < ROUNDS; round += 1) {
      earlier.push(await inPage(session, earlierOnce, records.entries.length + records.dailySessions.length + records.fastingSessions.length));
      baselineEarlier.push(await inPage(session, baselineEarlierOnce));
    }
    const nodes = await inPage(session, elementCount);

    console.log(`tracker  real window (WebKitGTK), ${ROUNDS} rounds; ${records.dailyLogs.length} days, `
      + `${records.entries.length} notes, ${records.dailySessions.length + records.fastingSessions.length} sessions; `
      + `${nodes} elements with Earlier records open`);
    console.log('tracker  baselines: the same elements and texts built into the same place; for the unlock, '
      + 'the back end\'s own unlock through the bridge');
    printRatio('redraw (median)', median(redraw), median(baselineBody));
    printRatio('unlock to list (median)', median(unlock), median(backEnd));
    console.log(`tracker  unlock to list less the back end's unlock: ${(median(unlock) - median(backEnd)).toFixed(1)} ms`);
    printRatio('earlier records (median)', median(earlier), median(baselineEarlier));
  } finally {
    await session.close();
    logind.kill('SIGTERM');
  }
}

const [mode, ...rest] = process.argv.slice(2);
if (mode === INNER_FLAG) {
  await inside(rest[0]);
  process.exit(0);
} else {
  if (!mode) fail('usage: node bench/tracker_window.mjs <orvane-test-build>');
  rerunInsideDisplay(import.meta.url, INNER_FLAG, [path.resolve(mode)], ['WebKitWebDriver', 'python3']);
}
