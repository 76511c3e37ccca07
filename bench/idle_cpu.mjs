// Idle cost: the CPU time the program spends doing nothing over a stretch
// of wall time, with its window shown and with it hidden in the tray,
// against a bare WebKitGTK window (bare_webview) showing the same page, all
// measured in one run in one private X server with a private session bus,
// a window manager and a throw-away home. Prints ratios; asserts nothing.
//
//   node bench/idle_cpu.mjs <orvane-test-build> <bare_webview> <web-dist directory>
//
// ORVANE_BENCH_IDLE_SECONDS sets the stretch (default 60). Each variant
// settles for 5 s after its window appears before the stretch starts.

import { spawn, spawnSync } from 'node:child_process';
import path from 'node:path';

import { storeDesktopOptions } from '../tests/window/desktop_options.mjs';
import { alive, fail, processTree, rerunInsideDisplay, statFields } from './bench_desktop.mjs';

const INNER_FLAG = '--inside-display';
const IDLE_MS = Math.max(1, Number(process.env.ORVANE_BENCH_IDLE_SECONDS ?? 60)) * 1000;
const SETTLE_MS = 5000;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---- inside the display ----

const TICKS_PER_SECOND = Number(spawnSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).stdout) || 100;

// User plus system CPU seconds of one process (fields 14 and 15 of stat).
function cpuSeconds(pid) {
  const fields = statFields(pid);
  if (!fields) return 0;
  return (Number(fields[11]) + Number(fields[12])) / TICKS_PER_SECOND;
}

function shownWindows(title) {
  const listed = spawnSync('wmctrl', ['-l'], { encoding: 'utf8' });
  return listed.stdout.split('\n').filter((line) => line.endsWith(` ${title}`)).length;
}

async function eventually(what, probe, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (probe()) return;
    await sleep(100);
  }
  fail(`${what} did not happen within ${timeoutMs} ms`);
}

async function stop(child, tree) {
  child.kill('SIGTERM');
  const deadline = Date.now() + 5000;
  while (Date.now() < deadline && tree.some(alive)) await sleep(50);
  for (const pid of tree.filter(alive)) process.kill(pid, 'SIGKILL');
}

// One stretch of one variant: CPU seconds of its own process and of the
// whole tree.
async function measure(variant) {
  const child = spawn(variant.command, variant.args, { stdio: 'ignore' });
  await eventually(`${variant.name}: the window appearing`, () => shownWindows(variant.title) === 1);
  if (variant.hide) {
    spawnSync('wmctrl', ['-c', variant.title]);
    await eventually(`${variant.name}: the window hiding`, () => shownWindows(variant.title) === 0);
  }
  await sleep(SETTLE_MS);
  const tree = processTree(child.pid);
  const before = { own: cpuSeconds(child.pid), all: tree.reduce((s, pid) => s + cpuSeconds(pid), 0) };
  await sleep(IDLE_MS);
  const after = { own: cpuSeconds(child.pid), all: tree.reduce((s, pid) => s + cpuSeconds(pid), 0) };
  await stop(child, processTree(child.pid));
  return { own: after.own - before.own, all: after.all - before.all };
}

const fixed = (value, digits) => (Number.isFinite(value) ? value.toFixed(digits) : 'n/a');

async function runInside(program, bare, dist) {
  const wm = spawn('openbox', ['--sm-disable'], { stdio: 'ignore' });
  await eventually('the window manager starting', () => spawnSync('wmctrl', ['-m']).status === 0);
  try {
    const bareRun = await measure({ name: 'bare', command: bare, args: [dist], title: 'Orvane' });
    const shown = await measure({ name: 'program shown', command: program, args: [], title: 'Orvane' });
    const problem = storeDesktopOptions(process.env.XDG_DATA_HOME,
      { background: true, notifications: true, autostart: false });
    if (problem) fail(`could not turn "background" on: ${problem}`);
    const hidden = await measure({ name: 'program hidden', command: program, args: [], title: 'Orvane', hide: true });
    const seconds = IDLE_MS / 1000;
    console.log(`idle CPU over ${seconds} s of wall time (CPU seconds; own process, then with the web view's processes)`);
    for (const [name, run] of [['bare window', bareRun], ['program shown', shown], ['program hidden', hidden]]) {
      console.log(`  ${name.padEnd(15)} own ${fixed(run.own, 2)} s  all ${fixed(run.all, 2)} s`);
    }
    console.log(`idle_cpu_shown   program ${fixed(shown.all, 2)} s  bare ${fixed(bareRun.all, 2)} s  ratio ${fixed(shown.all / bareRun.all, 2)}`);
    console.log(`idle_cpu_hidden  program ${fixed(hidden.all, 2)} s  bare ${fixed(bareRun.all, 2)} s  ratio ${fixed(hidden.all / bareRun.all, 2)}`);
    console.log(`idle_cpu_own     shown ${fixed(shown.own, 2)} s  hidden ${fixed(hidden.own, 2)} s  bare ${fixed(bareRun.own, 2)} s  ratios ${fixed(shown.own / bareRun.own, 2)} ${fixed(hidden.own / bareRun.own, 2)}`);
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
    ['openbox', 'wmctrl', 'python3']);
}
