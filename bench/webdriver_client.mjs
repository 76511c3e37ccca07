// Just enough W3C WebDriver for a benchmark to put the test build's page in
// a given state: WebKitWebDriver on a free local port, one session that
// starts the program with --automation, navigation and scripts.

import { spawn } from 'node:child_process';

import { freePort } from '../tests/window/window_checks.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const REQUEST_TIMEOUT_MS = 30000;

async function request(base, method, route, body) {
  const response = await fetch(base + route, {
    method,
    headers: body === undefined ? {} : { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(REQUEST_TIMEOUT_MS),
  });
  const text = await response.text();
  const value = JSON.parse(text).value;
  if (!response.ok) throw new Error(`${method} ${route}: ${value?.error}: ${value?.message ?? ''}`);
  return value;
}

// The driver and one session of `program`; `driver.pid` is the root of the
// program's process tree. `close()` ends the session and the driver.
export async function openAutomatedProgram(program) {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], { stdio: 'ignore' });
  const base = `http://127.0.0.1:${port}`;
  const deadline = Date.now() + 15000;
  for (;;) {
    if (driver.exitCode !== null) throw new Error(`WebKitWebDriver ended with ${driver.exitCode}`);
    try {
      if ((await request(base, 'GET', '/status'))?.ready) break;
    } catch {
      // Not listening yet.
    }
    if (Date.now() > deadline) {
      driver.kill('SIGKILL');
      throw new Error(`WebKitWebDriver did not start on port ${port}`);
    }
    await sleep(100);
  }
  const { sessionId } = await request(base, 'POST', '/session', {
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: program, args: ['--automation'] } } },
  });
  const route = (path) => `/session/${sessionId}${path}`;
  return {
    driverPid: driver.pid,
    navigate: (url) => request(base, 'POST', route('/url'), { url }),
    // `script` is a function body; the last argument of an async one is its callback.
    execute: (script, args = []) => request(base, 'POST', route('/execute/sync'), { script, args }),
    executeAsync: (script, args = []) => request(base, 'POST', route('/execute/async'), { script, args }),
    async close() {
      try {
        await request(base, 'DELETE', route(''));
      } catch {
        // The program may already be gone.
      }
      driver.kill('SIGTERM');
    },
  };
}
