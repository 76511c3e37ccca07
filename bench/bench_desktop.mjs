// What the desktop benchmarks share: running themselves again inside a
// private X server with a private session bus (the tests' own, which can
// start none of the machine's services) and a throw-away home, and
// the view of a program with its web view's processes.

import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { writePrivateBusConfig } from '../tests/dbus/private_session_bus.mjs';

export function fail(message) {
  console.error(`bench: ${message}`);
  process.exit(2);
}

function privateHome() {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'orvane-bench-'));
  const env = {};
  for (const [name, relative] of Object.entries({
    HOME: 'home',
    XDG_DATA_HOME: 'home/.local/share',
    XDG_CONFIG_HOME: 'home/.config',
    XDG_CACHE_HOME: 'home/.cache',
    XDG_RUNTIME_DIR: 'runtime',
  })) {
    env[name] = path.join(root, relative);
    fs.mkdirSync(env[name], { recursive: true, mode: 0o700 });
  }
  return { root, env };
}

// Runs the script at `scriptUrl` again as `node <script> <innerFlag>
// <files...>` inside the display, and exits with its code. `tools` must be
// on PATH and every file must exist.
export function rerunInsideDisplay(scriptUrl, innerFlag, files, tools = []) {
  for (const tool of ['Xvfb', 'xauth', 'dbus-run-session', ...tools]) {
    if (spawnSync('sh', ['-c', `command -v ${tool}`]).status !== 0) fail(`${tool} is not installed`);
  }
  for (const file of files) if (!fs.existsSync(file)) fail(`${file} does not exist`);
  const { root, env } = privateHome();
  const childEnv = { ...process.env, ...env, GSETTINGS_BACKEND: 'memory', NO_AT_BRIDGE: '1', LANG: 'C.UTF-8' };
  for (const name of ['DBUS_SESSION_BUS_ADDRESS', 'DISPLAY', 'WAYLAND_DISPLAY']) delete childEnv[name];
  const busConfig = writePrivateBusConfig(root);
  const child = spawn(
    fileURLToPath(new URL('../tests/window/run_on_display.sh', import.meta.url)),
    ['-s', '1280x1024x24', '--', 'dbus-run-session', `--config-file=${busConfig}`, '--',
      process.execPath, fileURLToPath(scriptUrl), innerFlag, ...files],
    { env: childEnv, stdio: 'inherit' },
  );
  child.on('exit', (code, signal) => {
    fs.rmSync(root, { recursive: true, force: true });
    process.exit(code ?? (signal ? 1 : 0));
  });
}

// The fields of /proc/<pid>/stat after the command name, or null when the
// process is gone.
export function statFields(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  } catch {
    return null;
  }
}

// The process and every descendant (WebKitWebProcess, WebKitNetworkProcess,
// and whatever they start).
export function processTree(root) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const parent = Number(statFields(entry)?.[1] ?? -1);
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(Number(entry));
  }
  const tree = [];
  const queue = [root];
  while (queue.length > 0) {
    const pid = queue.shift();
    tree.push(pid);
    queue.push(...(children.get(pid) ?? []));
  }
  return tree;
}

export function alive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}
