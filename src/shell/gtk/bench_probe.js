// Benchmark probe, injected at document start by the test build under
// --bench-report and by the bare baseline (bench/bare_webview.cpp), so both
// windows measure the same page the same way. It posts [kind, value] to the
// message handler "orvane_bench":
//   ["first_paint", ms]     the frame after the page's load event (a double
//                           requestAnimationFrame), as epoch milliseconds
//   ["interface_paint", ms] the same after the interface first fills #app;
//                           only a page with a back end (or the baseline's
//                           stub bridge) gets that far
//   ["round_trip_shape", ms] the mean of sequential round trips of the
//                           same-shape echo: [command, argument JSON text]
//                           posted, a JSON text answered and parsed, in a
//                           promise, as the bridge does, with nothing behind
//   ["round_trip_echo", ms] with a bridge: the mean of sequential round trips
//                           of the bare echo handler (a string answered with
//                           itself)
//   ["round_trip", ms]      the mean of sequential command round trips (the
//                           bare echo's without a bridge); always the last
// The round trips of each kind are interleaved in batches in the same page,
// so that the machine's load falls on all alike, and the kinds take turns
// at going first in each round of batches: in a fixed order the kind that
// went first measured about 15 % slower than it did going last.
// The round trips wait a few seconds after the first paint, so the runner
// can read the processes' memory while the page is at rest.
(() => {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const report = handlers && handlers.orvane_bench;
  if (!report) return;

  // Twelve batches: each of two or three kinds goes first equally often.
  const ROUND_TRIPS = 1200;
  const BATCHES = 12;
  const ROUND_TRIP_DELAY_MS = 4000;
  const epochNow = () => performance.timeOrigin + performance.now();
  const send = (kind, value) => report.postMessage([kind, value]);
  const nextPaint = () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
  const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

  // The program answers through its bridge and command gate; the bare echo
  // handler (the probe's own) answers with the message itself; the
  // same-shape echo (the probe's too) answers the bridge's message shape
  // with a fixed JSON text.
  const COMMAND = 'plugin:window|is_fullscreen';
  const ARGUMENTS = { label: 'main' };
  const echo = () => handlers.bench_echo.postMessage('main');
  const shapeEcho = () => handlers.bench_shape_echo.postMessage([COMMAND, JSON.stringify(ARGUMENTS)])
    .then((reply) => JSON.parse(reply));
  const command = () => window.__orvane_shell.invoke(COMMAND, ARGUMENTS);

  async function timed(call, count) {
    const start = performance.now();
    for (let i = 0; i < count; i += 1) await call();
    return performance.now() - start;
  }

  function watchInterface() {
    const root = document.getElementById('app');
    if (!root) return;
    const shown = () => nextPaint().then(() => send('interface_paint', epochNow()));
    if (root.childElementCount > 0) return void shown();
    const observer = new MutationObserver(() => {
      if (root.childElementCount === 0) return;
      observer.disconnect();
      shown();
    });
    observer.observe(root, { childList: true });
  }

  async function roundTrips() {
    await sleep(ROUND_TRIP_DELAY_MS);
    const bridged = Boolean(window.__orvane_shell);
    const kinds = bridged ? [echo, shapeEcho, command] : [echo, shapeEcho];
    const totalMs = kinds.map(() => 0);
    for (let batch = 0; batch < BATCHES; batch += 1) {
      for (let turn = 0; turn < kinds.length; turn += 1) {
        const kind = (batch + turn) % kinds.length;
        totalMs[kind] += await timed(kinds[kind], ROUND_TRIPS / BATCHES);
      }
    }
    const [echoMs, shapeMs, commandMs] = totalMs;
    send('round_trip_shape', shapeMs / ROUND_TRIPS);
    if (bridged) send('round_trip_echo', echoMs / ROUND_TRIPS);
    send('round_trip', (bridged ? commandMs : echoMs) / ROUND_TRIPS);
  }

  document.addEventListener('DOMContentLoaded', watchInterface, { once: true });
  window.addEventListener('load', async () => {
    await nextPaint();
    send('first_paint', epochNow());
    roundTrips().catch((error) => send('failed', String(error && error.message ? error.message : error)));
  }, { once: true });
})();
