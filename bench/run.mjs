// Runs the desktop benchmarks: the test build of the program against a bare
// WebKitGTK window (bare_webview) showing the same built page, both started
// alternately in one private X server (Xvfb) with a private session bus and a
// throw-away home. Prints medians and ratios; asserts nothing.
//
//   node bench/run.mjs <orvane-test-build> <bare_webview> <web-dist directory>
//
// Each run: the runner's clock just before exec, the page's first paint as
// the probe reports it (epoch milliseconds), the PSS of the process and all
// its descendants 3 s after that paint, then the probe's 1,200 sequential
// command round trips (it starts them 4 s after the paint). Every variant
// runs once to warm caches and the data folders before the measured runs.
// ORVANE_BENCH_RUNS sets the measured runs per variant (default 5).
//
// The round trip is judged against two baselines in the bare window: its
// bare echo of a string, and its same-shape echo, which answers the bridge's
// own message shape ([command, argument JSON text] posted, a JSON text
// answered and parsed, in a promise) with nothing behind it. The round
// trips of a bridge (program, stub) are also judged against both echoes in
// the same page, interleaved in batches, each kind going first in turn: the
// page's own state (mounted or not), the machine's load and the cost of
// going first then fall on all alike.
//
// Start-up to a usable interface (the first paint after the page filled
// #app) is judged against the bare window with a stub bridge
// (bare_webview --stub-bridge): the same page, mounted on fixed replies.

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { alive, fail, processTree, rerunInsideDisplay } from './bench_desktop.mjs';

const INNER_FLAG = '--inside-display';
const RUNS = Math.max(1, Number(process.env.ORVANE_BENCH_RUNS ?? 5));
const SETTLE_MS = 3000;
const RUN_TIMEOUT_MS = 60000;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const epochNow = () => performance.timeOrigin + performance.now();

// ---- inside the display ----

// PSS in KiB per process name, summed.
function pssByName(root) {
  const byName = {};
  for (const pid of processTree(root)) {
    try {
      const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      const kib = Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0);
      const name = fs.readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
      byName[name] = (byName[name] ?? 0) + kib;
    } catch {}
  }
  return byName;
}

async function stopTree(child, tree) {
  child.kill('SIGTERM');
  for (const signal of ['SIGTERM', 'SIGKILL']) {
    const deadline = Date.now() + 5000;
    while (Date.now() < deadline && tree.some(alive)) await sleep(50);
    for (const pid of tree.filter(alive)) {
      try {
        process.kill(pid, signal);
      } catch {}
    }
  }
}

// One start of one variant: {startupMs, interfaceMs, pss, roundTripMs,
// roundTripShapeMs, roundTripEchoMs (only with a bridge)}.
function measureOnce(variant) {
  return new Promise((resolve, reject) => {
    const started = epochNow();
    const child = spawn(variant.command, variant.args, { stdio: ['ignore', 'pipe', 'pipe'] });
    const result = {};
    let tree = [child.pid];
    let errors = '';
    let buffered = '';
    let finished = false;
    const finish = async (error) => {
      if (finished) return;
      finished = true;
      clearTimeout(timer);
      await stopTree(child, tree);
      if (error) reject(new Error(`${variant.name}: ${error}\n${errors.slice(-2000)}`));
      else resolve(result);
    };
    const timer = setTimeout(() => finish(`no report within ${RUN_TIMEOUT_MS} ms`), RUN_TIMEOUT_MS);
    child.stderr.on('data', (chunk) => (errors += chunk));
    child.on('exit', (code, signal) => finish(`exited early (${code ?? signal})`));
    child.stdout.on('data', (chunk) => {
      buffered += chunk;
      let newline;
      while ((newline = buffered.indexOf('\n')) >= 0) {
        const [tag, kind, value] = buffered.slice(0, newline).split(' ');
        buffered = buffered.slice(newline + 1);
        if (tag !== 'bench') continue;
        if (kind === 'first_paint') {
          result.startupMs = Number(value) - started;
          setTimeout(() => {
            tree = processTree(child.pid);
            result.pss = pssByName(child.pid);
          }, SETTLE_MS);
        } else if (kind === 'interface_paint') {
          result.interfaceMs = Number(value) - started;
        } else if (kind === 'round_trip_shape') {
          result.roundTripShapeMs = Number(value);
        } else if (kind === 'round_trip_echo') {
          result.roundTripEchoMs = Number(value);
        } else if (kind === 'round_trip') {
          result.roundTripMs = Number(value);
          if (result.pss) finish();
          else finish('round trips ended before the memory was read');
        } else if (kind === 'failed') {
          finish(`the probe failed: ${value}`);
        }
      }
    });
  });
}

function median(values) {
  const sorted = values.filter((v) => Number.isFinite(v)).sort((a, b) => a - b);
  if (sorted.length === 0) return NaN;
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

const totalPss = (run) => Object.values(run.pss).reduce((sum, kib) => sum + kib, 0);

function summary(runs) {
  const names = new Set(runs.flatMap((run) => Object.keys(run.pss)));
  const parts = {};
  for (const name of names) parts[name] = median(runs.map((run) => run.pss[name] ?? 0)) / 1024;
  return {
    startupMs: median(runs.map((run) => run.startupMs)),
    interfaceMs: median(runs.map((run) => run.interfaceMs)),
    roundTripMs: median(runs.map((run) => run.roundTripMs)),
    roundTripShapeMs: median(runs.map((run) => run.roundTripShapeMs)),
    samePageEchoRatio: median(runs.map((run) => run.roundTripMs / run.roundTripEchoMs)),
    samePageShapeRatio: median(runs.map((run) => run.roundTripMs / run.roundTripShapeMs)),
    pssMiB: median(runs.map(totalPss)) / 1024,
    parts,
  };
}

const fixed = (value, digits) => (Number.isFinite(value) ? value.toFixed(digits) : 'n/a');
const breakdown = (parts) =>
  Object.entries(parts).sort((a, b) => b[1] - a[1]).map(([name, mib]) => `${name} ${mib.toFixed(1)}`).join(', ');

function line(name, left, leftValue, right, rightValue, unit, digits) {
  const ratio = leftValue / rightValue;
  console.log(`${name.padEnd(22)} ${left} ${fixed(leftValue, digits)} ${unit}  ${right} ${fixed(rightValue, digits)} ${unit}  ratio ${fixed(ratio, 2)}`);
}

async function runInside(program, bare, dist) {
  const variants = [
    { name: 'program', command: program, args: ['--bench-report'] },
    { name: 'bare', command: bare, args: [dist] },
    { name: 'bare-stub-bridge', command: bare, args: [dist, '--stub-bridge'] },
    { name: 'program-webkit-default', command: program, args: ['--bench-report', '--bench-webkit-acceleration'] },
    { name: 'bare-webkit-default', command: bare, args: [dist, '--webkit-acceleration'] },
  ];
  const runs = Object.fromEntries(variants.map((variant) => [variant.name, []]));
  try {
    for (const variant of variants) await measureOnce(variant);  // warm-up, not counted
    for (let round = 0; round < RUNS; round += 1) {
      for (const variant of variants) runs[variant.name].push(await measureOnce(variant));
    }
  } catch (error) {
    fail(error.message);
  }
  const s = Object.fromEntries(Object.entries(runs).map(([name, list]) => [name, summary(list)]));

  console.log(`${RUNS} runs per variant, medians; hardware-acceleration policy NEVER unless noted`);
  line('startup_first_paint', 'program', s.program.startupMs, 'bare', s.bare.startupMs, 'ms', 0);
  const stub = s['bare-stub-bridge'];
  line('round_trip', 'program', s.program.roundTripMs, 'bare', s.bare.roundTripMs, 'ms', 3);
  console.log('  bare: the bare window\'s echo of a string');
  line('round_trip_same_shape', 'program', s.program.roundTripMs, 'bare', s.bare.roundTripShapeMs, 'ms', 3);
  console.log('  bare: the bare window\'s echo of the bridge\'s shape ([command, argument JSON], JSON text back, a promise)');
  console.log(`  in the same page, interleaved (median of each run's ratio): program's bridge against the bare echo ${fixed(s.program.samePageEchoRatio, 2)}, against the same-shape echo ${fixed(s.program.samePageShapeRatio, 2)}; the stub bridge against them ${fixed(stub.samePageEchoRatio, 2)}, ${fixed(stub.samePageShapeRatio, 2)}`);
  line('memory_pss', 'program', s.program.pssMiB, 'bare', s.bare.pssMiB, 'MiB', 1);
  console.log(`  program: ${breakdown(s.program.parts)}`);
  console.log(`  bare:    ${breakdown(s.bare.parts)}`);
  line('startup_interface', 'program', s.program.interfaceMs, 'stub', stub.interfaceMs, 'ms', 0);
  console.log(`  stub: the bare window with a stub bridge answering fixed replies; its first paint ${fixed(stub.startupMs, 0)} ms, round trip ${fixed(stub.roundTripMs, 3)} ms`);
  console.log('hardware acceleration: WebKit default against NEVER');
  const auto = s['program-webkit-default'];
  const bareAuto = s['bare-webkit-default'];
  line('accel_startup', 'default', auto.startupMs, 'never', s.program.startupMs, 'ms', 0);
  line('accel_memory_pss', 'default', auto.pssMiB, 'never', s.program.pssMiB, 'MiB', 1);
  line('accel_round_trip', 'default', auto.roundTripMs, 'never', s.program.roundTripMs, 'ms', 3);
  console.log(`  program default: ${breakdown(auto.parts)}`);
  line('accel_vs_bare_startup', 'program', auto.startupMs, 'bare', bareAuto.startupMs, 'ms', 0);
  line('accel_vs_bare_memory', 'program', auto.pssMiB, 'bare', bareAuto.pssMiB, 'MiB', 1);
  const better = auto.pssMiB < s.program.pssMiB && auto.startupMs < s.program.startupMs ? 'the WebKit default' : 'NEVER';
  console.log(`recommended policy: ${better} (lower memory and start-up wins; the page is 2-D drawing)`);
}

const [mode, ...rest] = process.argv.slice(2);
if (mode === INNER_FLAG) {
  await runInside(...rest);
} else {
  if (!mode || rest.length !== 2) fail('usage: run.mjs <orvane-test-build> <bare_webview> <web-dist directory>');
  rerunInsideDisplay(import.meta.url, INNER_FLAG, [mode, ...rest].map((file) => path.resolve(file)));
}
