// Runs a real-window test of the program: a private X server (Xvfb), a
// private session bus that can start none of the machine's services, a
// throw-away home with its XDG folders, a window
// manager when asked for, and WebKitWebDriver on a free local port driving
// the test build of the program with plain W3C WebDriver HTTP.
//
//   node tests/window/harness.mjs <program> <test-module.mjs>
//
// The test module exports `async function run(desktop)` and may export
// `windowManager = true` and `screen = 'WIDTHxHEIGHT'` (default 1280x1024).
// `desktop` gives:
//   desktop.step(name, fn)      runs one check; a failure is reported and
//                               the next step still runs
//   desktop.session({args})     a new WebDriver session: the driver starts
//                               the program with --automation (and args)
//   desktop.start(args, opts)   starts the program (or opts.binary) directly
//                               (same env plus opts.env): {pid, exited,
//                               kill(signal)}, where `exited` resolves
//                               {code, signal, ms, output}
//   desktop.launch(args, opts)  start(...).exited
//   desktop.screenshot(file, size)  a PNG of the whole screen, or of its
//                               top-left {width, height} (WebDriver's own
//                               screenshot never answers while the view
//                               draws without GPU compositing)
//   desktop.x(command, args)    runs an X client (wmctrl, ...) in the display
//   desktop.env, desktop.root   the environment and the temporary root
// Whatever happens, the driver, the program and its helpers are killed and
// the temporary root is removed. Closing line: "N passed, N failed".

import { spawn, spawnSync } from 'node:child_process';
import { randomUUID } from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { writePrivateBusConfig } from '../dbus/private_session_bus.mjs';
import { freePort } from './window_checks.mjs';

const INNER_FLAG = '--inside-display';
const MARKER = 'ORVANE_WINDOW_HARNESS_RUN';
// The inner run's exit code when its display never answered, so nothing of
// the test ran: the outer run starts a fresh display once.
const DISPLAY_BROKEN = 75;
// With ctest's time-out in ORVANE_WINDOW_TIMEOUT_S the run ends itself this
// long before it, with what it had reached and every log.
const DEADLINE = 'ORVANE_WINDOW_DEADLINE_MS';
const OWN_END_MARGIN_S = 30;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function fail(message) {
  console.error(`harness: ${message}`);
  process.exit(2);
}

// ---- outside the display: private folders, Xvfb, session bus ----

function makeRoot() {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'orvane-window-'));
  const dirs = {
    HOME: 'home',
    XDG_DATA_HOME: 'home/.local/share',
    XDG_CONFIG_HOME: 'home/.config',
    XDG_CACHE_HOME: 'home/.cache',
    XDG_RUNTIME_DIR: 'runtime',
  };
  const env = {};
  for (const [name, relative] of Object.entries(dirs)) {
    const dir = path.join(root, relative);
    fs.mkdirSync(dir, { recursive: true, mode: 0o700 });
    fs.chmodSync(dir, 0o700);
    env[name] = dir;
  }
  return { root, env };
}

const DEFAULT_SCREEN = '1280x1024';

async function runOutside(program, testModule) {
  for (const tool of ['Xvfb', 'xauth', 'dbus-run-session', 'WebKitWebDriver']) {
    if (spawnSync('sh', ['-c', `command -v ${tool}`]).status !== 0) fail(`${tool} is not installed`);
  }
  if (!fs.existsSync(program)) fail(`no program at ${program}`);
  const screen = (await import(pathToFileURL(testModule).href)).screen ?? DEFAULT_SCREEN;
  if (!/^\d{3,4}x\d{3,4}$/.test(screen)) fail(`the test module's screen "${screen}" is not WIDTHxHEIGHT`);
  const { root, env } = makeRoot();
  const childEnv = {
    ...process.env,
    ...env,
    GSETTINGS_BACKEND: 'memory',
    NO_AT_BRIDGE: '1',
    LANG: 'C.UTF-8',
    TZ: process.env.TZ ?? 'Etc/UTC',
  };
  const timeoutS = Number(process.env.ORVANE_WINDOW_TIMEOUT_S);
  if (timeoutS > 0) childEnv[DEADLINE] = String(Date.now() + (timeoutS - OWN_END_MARGIN_S) * 1000);
  delete childEnv.DBUS_SESSION_BUS_ADDRESS;
  delete childEnv.DISPLAY;
  delete childEnv.WAYLAND_DISPLAY;

  let child = null;
  const stop = () => {
    try {
      process.kill(-child.pid, 'SIGTERM');
    } catch {}
  };
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
  const busConfig = writePrivateBusConfig(root);
  const startDisplay = (attempt) => {
    child = spawn(
      RUN_ON_DISPLAY,
      ['-l', xvfbLogPath(root), '-s', `${screen}x24`, '--', 'dbus-run-session', `--config-file=${busConfig}`, '--',
        process.execPath, fileURLToPath(import.meta.url), INNER_FLAG, program, testModule, root],
      { env: childEnv, stdio: 'inherit', detached: true },
    );
    child.on('exit', (code, signal) => {
      if (code === DISPLAY_BROKEN && attempt < 2) {
        console.log('note: the display broke before any check ran; starting another');
        startDisplay(attempt + 1);
        return;
      }
      fs.rmSync(root, { recursive: true, force: true });
      process.exit(code ?? (signal ? 1 : 0));
    });
  };
  startDisplay(1);
}

const xvfbLogPath = (root) => path.join(root, 'xvfb.log');
// Starts Xvfb on the display it reports taking, so parallel runs never
// share a number; its exit code 75 also means the display never came up.
const RUN_ON_DISPLAY = fileURLToPath(new URL('./run_on_display.sh', import.meta.url));

// ---- inside the display ----

function xvfbLog(root) {
  try {
    return fs.readFileSync(xvfbLogPath(root), 'utf8');
  } catch (error) {
    return `(no log: ${error.message})`;
  }
}

// The server reports its display once it accepts clients, yet one loaded CI
// run saw the first client of a display refused. Give the display a few
// seconds; when it never answers, show why and leave before any check runs.
async function displayAnswers(desktop, waitMs) {
  const deadline = Date.now() + waitMs;
  for (;;) {
    const probe = desktop.x('xprop', ['-root', 'WM_NAME']);
    if (probe.status === 0) return true;
    if (Date.now() >= deadline) {
      console.log(`note: the display ${process.env.DISPLAY} does not answer: ${probe.stderr}`
        + `--- Xvfb ---\n${xvfbLog(desktop.root)}`);
      return false;
    }
    await sleep(200);
  }
}

// A file of /proc/<pid>/, empty once the process is gone.
const readProc = (pid, file) => {
  try {
    return fs.readFileSync(`/proc/${pid}/${file}`, 'latin1');
  } catch {
    return '';
  }
};

// Every process started for this run carries the marker in its environment:
// the program, its WebKit helpers, the driver. Only those are killed.
function markedProcesses(marker) {
  const found = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry) || Number(entry) === process.pid) continue;
    if (readProc(entry, 'environ').split('\0').includes(`${MARKER}=${marker}`)) found.push(Number(entry));
  }
  return found;
}

async function killMarked(marker, keep = []) {
  for (const signal of ['SIGTERM', 'SIGKILL']) {
    const pids = markedProcesses(marker).filter((pid) => !keep.includes(pid));
    if (pids.length === 0) return;
    for (const pid of pids) {
      try {
        process.kill(pid, signal);
      } catch {}
    }
    await sleep(500);
  }
}

// For a run that hangs: every process it started, what each waits in, who
// holds the program's instance lock, and the program's own stacks.
function describeHang(marker, env) {
  const lines = ['--- processes of this run ---'];
  const pids = markedProcesses(marker);
  for (const pid of pids) {
    const state = readProc(pid, 'stat').replace(/^.*\) /, '').split(' ')[0];
    const command = readProc(pid, 'cmdline').split('\0').join(' ').trim().slice(0, 160);
    lines.push(`${pid} ${state} in ${readProc(pid, 'wchan') || '?'}: ${command}`);
  }
  try {
    const lock = fs.statSync(path.join(env.XDG_RUNTIME_DIR, 'app.orvane.desktop.lock'));
    const held = fs.readFileSync('/proc/locks', 'latin1').split('\n')
      .filter((line) => line.includes(`:${lock.ino} `));
    lines.push(`instance lock: ${held.length ? held.join('; ') : 'not held'}`);
  } catch {
    lines.push('instance lock: no file');
  }
  console.log(lines.join('\n'));
  if (spawnSync('sh', ['-c', 'command -v gdb']).status !== 0) return;
  for (const pid of pids.filter((pid) => readProc(pid, 'comm').startsWith('orvane'))) {
    const traced = spawnSync('gdb', ['-p', String(pid), '-batch', '-nx', '-ex', 'thread apply all bt 30'],
      { encoding: 'utf8', timeout: 20000 });
    const stacks = (traced.stdout ?? '').split('\n').filter((line) => /^(Thread|#)/.test(line));
    console.log(`--- stacks of ${pid} ---\n${stacks.join('\n')}`);
  }
}

class WebDriverError extends Error {}

class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  async request(method, route, body) {
    return request(this.base, method, `/session/${this.id}${route}`, body);
  }

  navigate(url) {
    return this.request('POST', '/url', { url });
  }

  url() {
    return this.request('GET', '/url');
  }

  title() {
    return this.request('GET', '/title');
  }

  // Runs `script` (a function body) in the page; `arguments` as in WebDriver.
  execute(script, args = []) {
    return this.request('POST', '/execute/sync', { script, args });
  }

  // The last argument of an async script is the callback that ends it.
  executeAsync(script, args = []) {
    return this.request('POST', '/execute/async', { script, args });
  }

  // Runs a bridge command in the page; resolves {ok, value} or {ok: false,
  // type, error} with the rejection as the page saw it.
  invoke(command, args = {}) {
    return this.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__orvane_shell.invoke(arguments[0], arguments[1]).then(
         (value) => done({ ok: true, value }),
         (error) => done({ ok: false, type: typeof error, error }));`,
      [command, args],
    );
  }

  async close() {
    try {
      await request(this.base, 'DELETE', `/session/${this.id}`);
    } catch {}
  }
}

// A driver that never answers fails the request instead of hanging the test.
const REQUEST_TIMEOUT_MS = 30000;

async function request(base, method, route, body) {
  let response;
  try {
    response = await fetch(base + route, {
      method,
      headers: body === undefined ? {} : { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(REQUEST_TIMEOUT_MS),
    });
  } catch (error) {
    const why = error?.name === 'TimeoutError' ? `no answer within ${REQUEST_TIMEOUT_MS} ms` : error?.message;
    throw new WebDriverError(`${method} ${route}: ${why}`);
  }
  const text = await response.text();
  let parsed;
  try {
    parsed = JSON.parse(text);
  } catch {
    throw new WebDriverError(`${method} ${route}: HTTP ${response.status}: ${text.slice(0, 200)}`);
  }
  const value = parsed.value;
  // W3C errors come with an error status; a script's own result may well
  // hold a member named "error".
  if (!response.ok) {
    throw new WebDriverError(`${method} ${route}: ${value?.error}: ${value?.message ?? ''}`);
  }
  return value;
}

async function startDriver(root, env) {
  const port = await freePort();
  const logPath = path.join(root, 'webdriver.log');
  const log = fs.openSync(logPath, 'a');
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
    env,
    stdio: ['ignore', log, log],
  });
  const base = `http://127.0.0.1:${port}`;
  const deadline = Date.now() + 15000;
  while (Date.now() < deadline) {
    if (driver.exitCode !== null) break;
    try {
      const status = await request(base, 'GET', '/status');
      if (status?.ready) return { driver, base, logPath };
    } catch {}
    await sleep(100);
  }
  driver.kill('SIGKILL');
  throw new Error(`WebKitWebDriver did not start on port ${port}:\n${fs.readFileSync(logPath, 'utf8')}`);
}

function startWindowManager(env, root) {
  if (spawnSync('sh', ['-c', 'command -v openbox']).status !== 0) return null;
  const logPath = path.join(root, 'openbox.log');
  const log = fs.openSync(logPath, 'a');
  const wm = spawn('openbox', ['--sm-disable'], { env, stdio: ['ignore', log, log] });
  fs.closeSync(log);
  wm.logPath = logPath;
  wm.exited = null;
  wm.on('exit', (code, signal) => { wm.exited = signal ?? code; });
  return wm;
}

// Openbox is quick to start, but a loaded two-core machine running several
// real-window tests at once can keep it waiting for many seconds.
async function waitForWindowManager(desktop, wm) {
  const deadline = Date.now() + 30000;
  while (Date.now() < deadline && wm.exited === null) {
    if (desktop.x('wmctrl', ['-m']).status === 0) return true;
    await sleep(200);
  }
  const why = wm.exited === null ? 'not ready after 30 s' : `exited (${wm.exited})`;
  console.log(`note: openbox ${why}:\n${fs.readFileSync(wm.logPath, 'utf8')}`);
  return false;
}

async function runInside(program, testModule, root) {
  // Only what this run starts inside the display carries the marker.
  const marker = randomUUID();
  const env = { ...process.env, [MARKER]: marker };
  const results = { passed: 0, failed: 0 };
  const sessions = [];
  let driver = null;
  let wm = null;
  let currentStep = null;

  const desktop = {
    env,
    root,
    program,
    async step(name, fn) {
      currentStep = name;
      try {
        await fn();
        results.passed += 1;
        console.log(`ok - ${name}`);
      } catch (error) {
        results.failed += 1;
        console.log(`FAILED - ${name}: ${error?.message ?? error}`);
      }
    },
    async session({ args = [] } = {}) {
      if (!driver) driver = await startDriver(root, env);
      const created = await request(driver.base, 'POST', '/session', {
        capabilities: {
          alwaysMatch: {
            'webkitgtk:browserOptions': { binary: program, args: ['--automation', ...args] },
          },
        },
      });
      const session = new Session(driver.base, created.sessionId);
      sessions.push(session);
      return session;
    },
    start(args = [], { env: extra = {}, timeoutMs = 30000, binary = program } = {}) {
      const started = Date.now();
      const child = spawn(binary, args, { env: { ...env, ...extra }, stdio: ['ignore', 'pipe', 'pipe'] });
      let output = '';
      child.stdout.on('data', (chunk) => (output += chunk));
      child.stderr.on('data', (chunk) => (output += chunk));
      const timer = setTimeout(() => child.kill('SIGKILL'), timeoutMs);
      const exited = new Promise((resolve) => {
        child.on('exit', (code, signal) => {
          clearTimeout(timer);
          resolve({ code, signal, ms: Date.now() - started, output });
        });
      });
      return { pid: child.pid, exited, kill: (signal = 'SIGTERM') => child.kill(signal) };
    },
    launch(args = [], { env: extra = {}, timeoutMs = 10000 } = {}) {
      return desktop.start(args, { env: extra, timeoutMs }).exited;
    },
    screenshot(file, size = null) {
      const tool = process.env.ORVANE_ROOT_SCREENSHOT;
      if (!tool) throw new Error('ORVANE_ROOT_SCREENSHOT is not set');
      const taken = desktop.x(tool, size ? [file, String(size.width), String(size.height)] : [file]);
      if (taken.status !== 0) throw new Error(`screenshot failed: ${taken.stderr}`);
    },
    x(command, args = []) {
      return spawnSync(command, args, { env, encoding: 'utf8', timeout: 10000 });
    },
    windowManager: false,
  };

  const printLogs = () => {
    if (driver) console.log(`--- WebKitWebDriver and program output ---\n${fs.readFileSync(driver.logPath, 'utf8')}`);
    if (wm) console.log(`--- openbox ---\n${fs.readFileSync(wm.logPath, 'utf8')}`);
    console.log(`--- Xvfb ---\n${xvfbLog(root)}`);
  };
  // Ends a run that cannot go on, leaving nothing of it running.
  const abandon = async (why, diagnose) => {
    results.failed += 1;
    console.log(`FAILED - harness: ${why}`);
    if (diagnose) {
      printLogs();
      describeHang(marker, env);
    }
    if (driver) driver.driver.kill('SIGKILL');
    await killMarked(marker);
    console.log(`${results.passed} passed, ${results.failed} failed`);
    process.exit(1);
  };
  const deadline = Number(process.env[DEADLINE]);
  if (deadline > 0) {
    setTimeout(() => abandon(`not done ${OWN_END_MARGIN_S} s before the time-out; `
      + (currentStep ? `the step running: ${currentStep}` : 'no step had begun'), true),
    Math.max(0, deadline - Date.now())).unref();
  }

  // Stopped from outside (ctest's time-out): still leave nothing running.
  for (const signal of ['SIGTERM', 'SIGINT']) {
    process.once(signal, () => abandon(`stopped by ${signal}`, false));
  }

  let exitCode = 0;
  try {
    const test = await import(pathToFileURL(path.resolve(testModule)).href);
    const leaveBrokenDisplay = () => {
      if (wm) wm.kill('SIGKILL');
      process.exit(DISPLAY_BROKEN);
    };
    if (!(await displayAnswers(desktop, 5000))) leaveBrokenDisplay();
    if (test.windowManager) {
      // A loaded CI run saw openbox refused by a display that answered just
      // before and just after ("Failed to open the display"): an openbox
      // that ended at once gets two more tries. One that hangs does not.
      for (let attempt = 1; attempt <= 3; ++attempt) {
        wm = startWindowManager(env, root);
        desktop.windowManager = wm !== null && (await waitForWindowManager(desktop, wm));
        if (desktop.windowManager || wm === null || wm.exited === null) break;
        await sleep(500);
      }
      if (!desktop.windowManager && !(await displayAnswers(desktop, 0))) leaveBrokenDisplay();
      if (!desktop.windowManager) console.log('note: no window manager; window-manager checks are skipped');
    }
    await test.run(desktop);
  } catch (error) {
    results.failed += 1;
    console.log(`FAILED - harness: ${error instanceof WebDriverError ? error.message : error?.stack ?? error}`);
  } finally {
    for (const session of sessions) await session.close();
    if (driver) driver.driver.kill('SIGTERM');
    if (results.failed > 0) printLogs();
    if (wm) wm.kill('SIGTERM');
    await killMarked(marker);
    console.log(`${results.passed} passed, ${results.failed} failed`);
    exitCode = results.failed > 0 || results.passed === 0 ? 1 : 0;
  }
  process.exit(exitCode);
}

const [mode, ...rest] = process.argv.slice(2);
if (mode === INNER_FLAG) {
  const [program, testModule, root] = rest;
  await runInside(program, testModule, root);
} else {
  if (!mode || rest.length !== 1) fail('usage: harness.mjs <program> <test-module.mjs>');
  await runOutside(path.resolve(mode), path.resolve(rest[0]));
}
