// Idle cost: the CPU time the program spends doing nothing over a stretch
// of wall time, against a bare WebKitGTK window (bare_webview) showing the
// same page, all measured in one run in one private X server with a private
// session bus, a window manager and a throw-away home. Prints ratios;
// asserts nothing.
//
//   node bench/idle_cpu.mjs <orvane-test-build> <bare_webview> <web-dist directory>
//
// Variants, in this order (each run alone):
//   - bare window: bare_webview;
//   - naive dial: bare_webview showing bench/naive_dial, a canvas dial
//     redrawn from scratch once a second, the clock people judge an idle
//     figure by;
//   - clock view: the test build under WebKitWebDriver (--automation), which
//     first stores a schedule (12:00 to 20:00) so the clock counts down, then
//     shows the clock view;
//   - settings view: the same, showing the settings view: the page's
//     one-second tick still runs (zone watch, chimes, reminder planning) but
//     the clock is not on screen;
//   - program shown, program hidden: the program started directly with the
//     stored schedule, its window shown, then hidden in the tray;
//   - bare hidden: the bare window closed to hidden (--hide-on-close), the
//     floor a hidden web view costs.
// For each: CPU seconds of the process itself, of its web process (the
// WebKitWebProcess that runs the page) and of its whole tree.
//
// ORVANE_BENCH_IDLE_SECONDS sets the stretch (default 60). Each variant
// settles for 5 s after its window and page are ready before the stretch
// starts. While iterating, ORVANE_BENCH_IDLE_ONLY names the variants to run,
// separated by commas (default: all; a ratio whose variants did not run
// prints n/a); the programs started directly still get the stored schedule.
// ORVANE_BENCH_IDLE_TRACE is a command run through the shell during each
// stretch, with {pids} replaced by the tree's process ids separated by commas
// and {name} by the variant's name, for example
//   ORVANE_BENCH_IDLE_TRACE='strace -c -f -p {pids} -o /tmp/{name}.strace & sleep 20; kill %1'

import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { preferences } from '../tests/web/fixtures/documents.js';
import { storeDesktopOptions } from '../tests/window/desktop_options.mjs';
import { alive, fail, processTree, rerunInsideDisplay, statFields } from './bench_desktop.mjs';
import { openAutomatedProgram } from './webdriver_client.mjs';

const INNER_FLAG = '--inside-display';
const IDLE_MS = Math.max(1, Number(process.env.ORVANE_BENCH_IDLE_SECONDS ?? 60)) * 1000;
const VARIANTS = ['bare window', 'naive dial', 'clock view', 'settings view', 'program shown', 'program hidden', 'bare hidden'];
const ONLY = (process.env.ORVANE_BENCH_IDLE_ONLY ?? '').split(',').map((name) => name.trim()).filter(Boolean);
const TRACE = process.env.ORVANE_BENCH_IDLE_TRACE ?? '';
const NAIVE_DIAL = fileURLToPath(new URL('./naive_dial', import.meta.url));
const SETTLE_MS = 5000;
const TITLE = 'Orvane';
const APP_PAGE = 'clock://localhost/index.html';
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---- inside the display ----

const TICKS_PER_SECOND = Number(spawnSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).stdout) || 100;

// User plus system CPU seconds of one process (fields 14 and 15 of stat).
function cpuSeconds(pid) {
  const fields = statFields(pid);
  if (!fields) return 0;
  return (Number(fields[11]) + Number(fields[12])) / TICKS_PER_SECOND;
}

function executable(pid) {
  try {
    return fs.readlinkSync(`/proc/${pid}/exe`);
  } catch {
    return '';
  }
}

const isWebProcess = (pid) => path.basename(executable(pid)) === 'WebKitWebProcess';

function shownWindows() {
  const listed = spawnSync('wmctrl', ['-l'], { encoding: 'utf8' });
  return listed.stdout.split('\n').filter((line) => line.endsWith(` ${TITLE}`)).length;
}

async function eventually(what, probe, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const value = await probe();
    if (value) return value;
    await sleep(100);
  }
  fail(`${what} did not happen within ${timeoutMs} ms`);
}

async function killTree(tree) {
  const deadline = Date.now() + 5000;
  while (Date.now() < deadline && tree.some(alive)) await sleep(50);
  for (const pid of tree.filter(alive)) process.kill(pid, 'SIGKILL');
}

// CPU seconds per process of a tree at one moment.
function readTree(root) {
  return new Map(processTree(root).map((pid) => [pid, cpuSeconds(pid)]));
}

// What each part of the tree spent between two readings; a process that
// ended in between counts nothing.
function spent(before, root) {
  const after = readTree(root);
  const parts = { own: 0, web: 0, all: 0 };
  for (const [pid, start] of before) {
    if (!after.has(pid)) continue;
    const used = after.get(pid) - start;
    parts.all += used;
    if (pid === root) parts.own += used;
    if (isWebProcess(pid)) parts.web += used;
  }
  return parts;
}

// One stretch of one variant. `launch` starts it and answers {root, stop}
// once its window and page are as the variant wants them.
async function measure(name, launch) {
  const running = await launch();
  await sleep(SETTLE_MS);
  const before = readTree(running.root);
  const trace = startTrace(name, [...before.keys()]);
  await sleep(IDLE_MS);
  const used = spent(before, running.root);
  await trace;
  const tree = processTree(running.root);
  await running.stop();
  await killTree(tree);
  await eventually(`${name}: the window closing`, () => shownWindows() === 0);
  return used;
}

// The ORVANE_BENCH_IDLE_TRACE command over one stretch; its CPU is not the
// tree's, so it does not count.
function startTrace(name, pids) {
  if (TRACE === '') return Promise.resolve();
  const command = TRACE.replaceAll('{pids}', pids.join(',')).replaceAll('{name}', name.replaceAll(' ', '_'));
  const child = spawn('sh', ['-c', command], { stdio: 'inherit' });
  return new Promise((resolve) => child.on('exit', resolve));
}

function launchDirect(command, args, { hide = false } = {}) {
  return async () => {
    const child = spawn(command, args, { stdio: 'ignore' });
    await eventually(`${command}: the window appearing`, () => shownWindows() === 1);
    if (hide) {
      spawnSync('wmctrl', ['-c', TITLE]);
      await eventually(`${command}: the window hiding`, () => shownWindows() === 0);
    }
    return { root: child.pid, stop: async () => child.kill('SIGTERM') };
  };
}

const STORED_SETTINGS = {
  schemaVersion: 1,
  // No last zone: the page takes its own and writes nothing on its first tick.
  preferences: preferences({ lastKnownTimeZone: null }),
  sessions: [],
};

async function storeSchedule(session) {
  const stored = await session.executeAsync(`
    const done = arguments[arguments.length - 1];
    const shell = window.__orvane_shell;
    shell.invoke('read_state', {})
      .then((state) => shell.invoke('commit_state', { expected: state.revision, data: arguments[0] }))
      .then(() => done('stored'), (error) => done(String(error)));`, [STORED_SETTINGS]);
  if (stored !== 'stored') fail(`could not store the schedule: ${stored}`);
}

const pageShows = (session, selector) => session.execute(`return Boolean(document.querySelector(arguments[0]));`, [selector]);

// The test build under WebDriver, showing `view` ("clock" or "settings").
function launchAutomated(program, view, { store = false } = {}) {
  const programFile = fs.realpathSync(program);
  return async () => {
    const session = await openAutomatedProgram(program);
    const programPid = await eventually('the program starting under the driver', () =>
      processTree(session.driverPid).find((pid) => executable(pid) === programFile));
    const openClock = async () => {
      await session.navigate(APP_PAGE);
      await eventually('the clock view showing', () => pageShows(session, '.clock-view .dial'));
    };
    await openClock();
    if (store) {
      await storeSchedule(session);
      await openClock();
    }
    if (!(await pageShows(session, '.clock-view:not(.is-example)'))) fail('no schedule is stored');
    if (view === 'settings') {
      await session.execute(`[...document.querySelectorAll('.nav-button')]
        .find((node) => node.textContent === 'Settings').click();`);
      await eventually('the settings view showing', () => pageShows(session, '.settings-view'));
      if (await pageShows(session, '.clock-view')) fail('the clock view stayed on the page');
    }
    await eventually('the window appearing', () => shownWindows() === 1);
    return { root: programPid, stop: () => session.close() };
  };
}

// Only what the clock view's run leaves behind: the stored schedule.
async function storeScheduleOnly(program) {
  const running = await launchAutomated(program, 'clock', { store: true })();
  const tree = processTree(running.root);
  await running.stop();
  await killTree(tree);
  await eventually('storing the schedule: the window closing', () => shownWindows() === 0);
}

const fixed = (value, digits) => (Number.isFinite(value) ? value.toFixed(digits) : 'n/a');
const seconds = (value) => `${fixed(value, 2)} s`;

async function runInside(program, bare, dist) {
  const wm = spawn('openbox', ['--sm-disable'], { stdio: 'ignore' });
  await eventually('the window manager starting', () => spawnSync('wmctrl', ['-m']).status === 0);
  try {
    const unknown = ONLY.filter((name) => !VARIANTS.includes(name));
    if (unknown.length > 0) fail(`unknown variants ${unknown.join(', ')}; known: ${VARIANTS.join(', ')}`);
    const wanted = (name) => ONLY.length === 0 || ONLY.includes(name);
    const runs = [];
    const add = async (name, launch) => {
      if (wanted(name)) runs.push([name, await measure(name, launch)]);
    };
    await add('bare window', launchDirect(bare, [dist]));
    await add('naive dial', launchDirect(bare, [NAIVE_DIAL]));
    if (wanted('clock view')) await add('clock view', launchAutomated(program, 'clock', { store: true }));
    else if (wanted('program shown') || wanted('program hidden')) await storeScheduleOnly(program);
    await add('settings view', launchAutomated(program, 'settings'));
    await add('program shown', launchDirect(program, []));
    if (wanted('program hidden')) {
      const problem = storeDesktopOptions(process.env.XDG_DATA_HOME,
        { background: true, notifications: true, autostart: false });
      if (problem) fail(`could not turn "background" on: ${problem}`);
      await add('program hidden', launchDirect(program, [], { hide: true }));
    }
    await add('bare hidden', launchDirect(bare, [dist, '--hide-on-close'], { hide: true }));

    const run = Object.fromEntries(runs);
    console.log(`idle CPU over ${IDLE_MS / 1000} s of wall time (CPU seconds: the process, its web process, its whole tree)`);
    console.log('  clock view and settings view: the test build under WebDriver; the others started directly');
    for (const [name, used] of runs) {
      console.log(`  ${name.padEnd(15)} own ${seconds(used.own)}  web ${seconds(used.web)}  all ${seconds(used.all)}`);
    }
    const missing = { own: NaN, web: NaN, all: NaN };
    const line = (label, a, b, value) => {
      const [first, second] = [value(run[a] ?? missing), value(run[b] ?? missing)];
      console.log(`${label.padEnd(18)}${a} ${seconds(first)}  ${b} ${seconds(second)}  ratio ${fixed(first / second, 2)}`);
    };
    line('idle_cpu_shown', 'program shown', 'bare window', (used) => used.all);
    line('idle_cpu_naive', 'program shown', 'naive dial', (used) => used.all);
    line('idle_cpu_hidden', 'program hidden', 'bare window', (used) => used.all);
    line('idle_hidden_shown', 'program hidden', 'program shown', (used) => used.all);
    line('idle_hidden_bare', 'program hidden', 'bare hidden', (used) => used.all);
    line('idle_naive_bare', 'naive dial', 'bare window', (used) => used.all);
    line('idle_cpu_own', 'program shown', 'bare window', (used) => used.own);
    line('idle_web_view', 'clock view', 'settings view', (used) => used.web);
    line('idle_web_clock', 'clock view', 'bare window', (used) => used.web);
    line('idle_web_settings', 'settings view', 'bare window', (used) => used.web);
    line('idle_web_shown', 'program shown', 'bare window', (used) => used.web);
    line('idle_web_hidden', 'program hidden', 'bare window', (used) => used.web);
  } finally {
    wm.kill('SIGTERM');
  }
}

const [mode, ...rest] = process.argv.slice(2);
if (mode === INNER_FLAG) {
  await runInside(...rest);
} else {
  if (!mode || rest.length !== 2) fail('usage: idle_cpu.mjs <orvane-test-build> <bare_webview> <web-dist directory>');
  rerunInsideDisplay(import.meta.url, INNER_FLAG, [mode, ...rest].map((file) => path.resolve(file)),
    ['openbox', 'wmctrl', 'python3', 'WebKitWebDriver']);
}
