// Small helpers of the real-window tests that start the program directly.

import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import net from 'node:net';
import { isDeepStrictEqual } from 'node:util';

// A local port nothing listens on at the moment of asking.
export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export const APP_PAGE = 'clock://localhost/index.html';

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `probe` (which may throw to give up) until it gives a truthy value,
// and returns that value.
export async function eventually(what, probe, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs;
  let last;
  while (Date.now() < deadline) {
    last = await probe();
    if (last) return last;
    await sleep(100);
  }
  throw new Error(`${what} did not happen within ${timeoutMs} ms (last: ${JSON.stringify(last)})`);
}

// Polls `read` until it gives `expected`; when it never does, the assertion
// shows the last value read against it.
export async function settlesTo(what, read, expected, timeoutMs = 10000) {
  let seen;
  try {
    await eventually(what, async () => isDeepStrictEqual((seen = await read()), expected), timeoutMs);
  } catch {
    assert.deepEqual(seen, expected, what);
  }
}

// Windows of the program that the window manager shows; a hidden window is
// not among them. -1 when the window manager cannot be asked.
export function windowCount(desktop) {
  const listed = desktop.x('wmctrl', ['-l']);
  if (listed.status !== 0) return -1;
  return listed.stdout.split('\n').filter((line) => / Orvane$/.test(line)).length;
}

// Starts the program (or `binary`) directly and waits for its window (the
// program is killed after three times that wait); `ended` holds the exit
// once the program has ended.
export async function startPrimary(desktop, env = {}, { binary = desktop.program, timeoutMs = 10000 } = {}) {
  const primary = desktop.start([], { env, binary, timeoutMs: Math.max(30000, 3 * timeoutMs) });
  primary.ended = null;
  primary.exited.then((result) => (primary.ended = result));
  await eventually('the window appearing', () => {
    if (primary.ended) throw new Error(`the program ended: ${JSON.stringify(primary.ended)}`);
    return windowCount(desktop) === 1;
  }, timeoutMs);
  return primary;
}

// A method call on the session bus of `env`.
export function gdbus(env, args) {
  return spawnSync('gdbus', ['call', '--session', ...args], { env, encoding: 'utf8' });
}

// The program's connection on the session bus, found by its process id.
function busNameOf(env, pid) {
  const listed = gdbus(env, ['--dest', 'org.freedesktop.DBus', '--object-path', '/org/freedesktop/DBus',
    '--method', 'org.freedesktop.DBus.ListNames']);
  for (const quoted of listed.stdout.match(/':[0-9.]+'/g) ?? []) {
    const name = quoted.slice(1, -1);
    const owner = gdbus(env, ['--dest', 'org.freedesktop.DBus', '--object-path', '/org/freedesktop/DBus',
      '--method', 'org.freedesktop.DBus.GetConnectionUnixProcessID', name]);
    if (owner.stdout.trim() === `(uint32 ${pid},)`) return name;
  }
  return null;
}

// The tray item's menu as a tray host sees it (the dbusmenu protocol): its
// items by label, and a click on one.
const MENU_PATH = '/org/ayatana/NotificationItem/app_orvane_desktop/Menu';
export function trayMenu(desktop, pid) {
  const name = busNameOf(desktop.env, pid);
  assert.ok(name, 'the program is not on the session bus');
  const layout = gdbus(desktop.env, ['--dest', name, '--object-path', MENU_PATH,
    '--method', 'com.canonical.dbusmenu.GetLayout', '--', '0', '-1', "['label']"]);
  assert.equal(layout.status, 0, layout.stderr);
  const items = {};
  for (const [, id, label] of layout.stdout.matchAll(/\((\d+), \{'label': <'([^']*)'>/g)) {
    if (id !== '0') items[label] = id;  // 0 is the menu itself
  }
  return {
    labels: Object.keys(items),
    click(label) {
      const clicked = gdbus(desktop.env, ['--dest', name, '--object-path', MENU_PATH,
        '--method', 'com.canonical.dbusmenu.Event', items[label], 'clicked', '<int32 0>', '0']);
      assert.equal(clicked.status, 0, clicked.stderr);
    },
  };
}

// dbusmock's logind with one session, "c1", which the program finds by the
// id its environment names, or with `auto` as a program started outside the
// session does: through logind's "auto" session, the user's graphical one.
// The private bus stands in for the system bus. Call it before the first
// session, whose driver takes the environment.
export async function startLogind(desktop, { auto = false } = {}) {
  desktop.env.DBUS_SYSTEM_BUS_ADDRESS = desktop.env.DBUS_SESSION_BUS_ADDRESS;
  if (auto) {
    delete desktop.env.XDG_SESSION_ID;
  } else {
    desktop.env.XDG_SESSION_ID = 'c1';
  }
  const logind = spawn('/usr/bin/python3', ['-m', 'dbusmock', '--template', 'logind'], {
    env: desktop.env,
    stdio: 'ignore',
  });
  const mock = (path, method, ...args) =>
    gdbus(desktop.env, ['--dest', 'org.freedesktop.login1', '--object-path', path, '--method',
      `org.freedesktop.DBus.Mock.${method}`, '--', ...args]);
  const deadline = Date.now() + 10000;
  while (mock('/org/freedesktop/login1', 'AddSession', 'c1', 'seat0', '1000', 'someone', 'true').status !== 0) {
    if (Date.now() > deadline) throw new Error('dbusmock logind did not come up');
    await sleep(100);
  }
  if (auto) {
    const added = mock('/org/freedesktop/login1', 'AddObject', '/org/freedesktop/login1/session/auto',
      'org.freedesktop.login1.Session', "{'Id': <'c1'>}", '@a(ssss) []');
    if (added.status !== 0) throw new Error(`logind's "auto" session: ${added.stderr}`);
  }
  return { logind, mock };
}

// A desktop Settings portal (tests/dbus/settings_portal.py) on the private
// session bus; `parameters` as the template takes them. `change` flips a
// setting the way the desktop's switch does; `stop` ends the portal.
export async function startSettingsPortal(desktop, parameters) {
  const template = new URL('../dbus/settings_portal.py', import.meta.url).pathname;
  const portal = spawn('/usr/bin/python3',
    ['-m', 'dbusmock', '--template', template, '--parameters', JSON.stringify(parameters)],
    { env: desktop.env, stdio: 'ignore' });
  const call = (...args) =>
    gdbus(desktop.env, ['--dest', 'org.freedesktop.portal.Desktop', '--object-path',
      '/org/freedesktop/portal/desktop', '--method', ...args]);
  await eventually('the Settings portal coming up', () => portalOnBus(desktop));
  return {
    change(namespace, key, value) {
      const changed = call('org.freedesktop.DBus.Mock.ChangeSetting', namespace, key, value);
      if (changed.status !== 0) throw new Error(`ChangeSetting: ${changed.stderr}`);
    },
    async stop() {
      portal.kill('SIGTERM');
      await eventually('the Settings portal leaving the bus', () => !portalOnBus(desktop));
    },
  };
}

function portalOnBus(desktop) {
  const asked = gdbus(desktop.env, ['--dest', 'org.freedesktop.DBus', '--object-path', '/org/freedesktop/DBus',
    '--method', 'org.freedesktop.DBus.NameHasOwner', 'org.freedesktop.portal.Desktop']);
  return asked.status === 0 && asked.stdout.includes('true');
}

// A new WebDriver session on the program's page, once `ready` (a script
// that answers true) holds. The driver ends an earlier program; the new one
// may first find that program's instance lock taken, so this tries again.
export async function openAppPage(desktop, ready) {
  for (let attempt = 0; ; attempt += 1) {
    try {
      const page = await desktop.session();
      await page.navigate(APP_PAGE);
      await eventually('the page getting ready', () => page.execute(ready));
      return page;
    } catch (error) {
      if (attempt === 49) throw error;
      await sleep(200);
    }
  }
}

export function xdotool(desktop, args) {
  const ran = desktop.x('xdotool', args);
  if (ran.error) throw new Error(`xdotool ${args.join(' ')}: ${ran.error.message}`);
  if (ran.status !== 0) throw new Error(`xdotool ${args.join(' ')} failed (${ran.status}): ${ran.stderr}`);
  return ran.stdout.split('\n').filter(Boolean);
}

// The X windows shown at the moment, by id.
export function shownWindows(desktop) {
  const found = desktop.x('xdotool', ['search', '--onlyvisible', '--name', '']);
  return new Set(found.stdout.split('\n').filter(Boolean));
}

// Picks `file` in the open file chooser: its location field (ctrl+L), the
// path typed in, Return. The field completes names as they are typed, from
// folder listings read in the background, and a completion landing between
// two keys can garble the path; so keys go slowly, and a chooser still open
// after Return gets the path typed over again.
const TYPING_ATTEMPTS = 3;
// A loaded machine can take a long while to bring up the file chooser.
const CHOOSER_MS = 60000;
// `before`: the windows shown before the chooser was asked for; the chooser
// is the one that is new.
export async function chooseFile(desktop, before, file, failedPicture) {
  const newWindows = () => [...shownWindows(desktop)].filter((id) => !before.has(id));
  await eventually('the file chooser showing', () => newWindows().length > 0, CHOOSER_MS);
  for (let attempt = 1; attempt <= TYPING_ATTEMPTS; attempt += 1) {
    // The newest window is the chooser; on a loaded machine it can show
    // before it takes the focus, so a focus that does not settle is retried.
    const chooser = newWindows().at(-1);
    if (chooser === undefined) return;
    const closed = () => !shownWindows(desktop).has(chooser);
    try {
      // No window manager gives it the focus; the keys go where the focus is.
      xdotool(desktop, ['windowfocus', '--sync', chooser]);
    } catch (error) {
      console.log(`# the file chooser did not take the focus (attempt ${attempt}): ${error.message}`);
      await sleep(2000);
      continue;
    }
    await sleep(500);
    xdotool(desktop, ['key', '--clearmodifiers', 'ctrl+l']);
    await sleep(500);
    xdotool(desktop, ['key', '--clearmodifiers', 'ctrl+a']);
    xdotool(desktop, ['type', '--delay', '120', file]);
    await sleep(1000);
    xdotool(desktop, ['key', 'Return']);
    try {
      await eventually('the file chooser closing', closed, 20000);
      return;
    } catch {
      console.log(`# the file chooser is still open after typing the path (attempt ${attempt})`);
    }
  }
  desktop.screenshot(failedPicture);
  throw new Error(`the file chooser did not take ${file} after ${TYPING_ATTEMPTS} attempts; the screen is in ${failedPicture}`);
}

// A number from xdotool's --shell output (NaN when it is missing).
const shellNumber = (shell, key) => Number(new RegExp(`^${key}=(-?\\d+)$`, 'm').exec(shell)?.[1] ?? NaN);

// Where the program's largest shown window sits on the screen (0,0 when
// none is found): where a window manager put it, without its frame.
function programWindowOrigin(desktop) {
  const found = desktop.x('xdotool', ['search', '--onlyvisible', '--name', '^Orvane$']);
  let best = { x: 0, y: 0, area: 0 };
  for (const id of found.stdout.split('\n').filter(Boolean)) {
    const shell = desktop.x('xdotool', ['getwindowgeometry', '--shell', id]).stdout;
    const area = shellNumber(shell, 'WIDTH') * shellNumber(shell, 'HEIGHT');
    if (area > best.area) best = { x: shellNumber(shell, 'X'), y: shellNumber(shell, 'Y'), area };
  }
  return best;
}

// Where the X pointer is on the screen.
function pointerLocation(desktop) {
  const shell = xdotool(desktop, ['getmouselocation', '--shell']).join('\n');
  return { x: shellNumber(shell, 'X'), y: shellNumber(shell, 'Y') };
}

// A --sync move to where the pointer already is waits for ever.
function movePointer(desktop, x, y) {
  const now = pointerLocation(desktop);
  if (now.x !== x || now.y !== y) xdotool(desktop, ['mousemove', '--sync', String(x), String(y)]);
}

// What the page saw of the pointer: its last move (client and screen
// points) and the `detail` of each press.
const WATCH_POINTER = `window.__pagePointer = { last: null, details: [] };
  window.addEventListener('pointermove', (event) => { window.__pagePointer.last =
    { x: event.clientX, y: event.clientY, screenX: event.screenX, screenY: event.screenY }; }, true);
  window.addEventListener('mousedown', (event) => window.__pagePointer.details.push(event.detail), true);`;

// Longer than a double click's time (GTK's is 400 ms unless set otherwise):
// presses made one after another are clicks of their own, never the second
// of a double click, which the page treats as part of the first.
const CLICKS_APART_MS = 800;

// Real presses of the X pointer, aimed at a page element. The page's place
// on the screen is read off the page's own pointer events (a move's screen
// and client points), so the aim holds with or without window decorations;
// a move presses nothing. Every press first sees the pointer arrive where it
// was aimed, so a press never lands elsewhere unnoticed. Made again after
// the page is loaded anew, which drops the watch.
export async function pagePointer(desktop, page) {
  await page.execute(WATCH_POINTER);
  let lastPressAt = 0;
  // Just inside the window's top left corner, on the page's padding; from
  // one point beside it, so the pointer is seen to move there.
  const corner = programWindowOrigin(desktop);
  movePointer(desktop, corner.x + 3, corner.y + 3);
  movePointer(desktop, corner.x + 2, corner.y + 2);
  await eventually('the pointer seen on the page', () => page.execute(`const last = window.__pagePointer.last;
    return last?.screenX === ${corner.x + 2} && last?.screenY === ${corner.y + 2};`));
  const lastMove = () => page.execute('return window.__pagePointer.last;');
  return {
    // The client point to press on the element `find` returns (a function
    // body run in the page): `across` of its width from the left, its middle
    // in height. Brought into view first (`block` as scrollIntoView takes
    // it), as a person scrolls to what they press.
    async aim(find, { across = 0.5, block = 'nearest' } = {}) {
      return page.execute(`const node = (() => { ${find} })();
        if (!node) throw new Error('nothing to press');
        node.scrollIntoView({ block: ${JSON.stringify(block)} });
        const box = node.getBoundingClientRect();
        return { x: Math.round(box.left + box.width * ${across}), y: Math.round(box.top + box.height / 2) };`);
    },
    // Presses `count` times at the client point, `gapMs` apart (2 is a double
    // click). The point is turned into a screen one by the page's place when
    // the pointer last moved on it, so a point pressed again is the same
    // place on the screen whatever the page did in between.
    async pressAt(point, { count = 1, gapMs = 150 } = {}) {
      const seen = await lastMove();
      const screen = { x: point.x + seen.screenX - seen.x, y: point.y + seen.screenY - seen.y };
      movePointer(desktop, screen.x, screen.y);
      const arrived = await eventually('the pointer arriving', async () => {
        const last = await lastMove();
        return last.screenX === screen.x && last.screenY === screen.y ? last : null;
      });
      assert.deepEqual({ x: arrived.x, y: arrived.y }, point, 'the pointer is where it was aimed');
      await sleep(lastPressAt + CLICKS_APART_MS - Date.now());
      xdotool(desktop, ['click', '--repeat', String(count), '--delay', String(gapMs), '1']);
      lastPressAt = Date.now();
    },
    async click(find, options = {}) {
      await this.pressAt(await this.aim(find, options), options);
    },
    // Digits go as keys: typed, they can come out as other characters in
    // this display's keymap.
    async type(text) {
      for (const run of text.match(/[0-9]+|[^0-9]+/g) ?? []) {
        if (/^[0-9]/.test(run)) {
          xdotool(desktop, ['key', '--delay', '100', ...run]);
        } else {
          xdotool(desktop, ['type', '--delay', '60', run]);
        }
      }
    },
    async key(name) {
      xdotool(desktop, ['key', '--clearmodifiers', name]);
    },
    // The `detail` of the last press the page saw: 2 for a double click's second.
    lastDetail: () => page.execute('return window.__pagePointer.details.at(-1) ?? null;'),
  };
}

// Resizes the program's window at the screen's top left corner and waits
// for the page to have taken the new size.
export async function resizeWindow(page, { width, height }) {
  await page.request('POST', '/window/rect', { x: 0, y: 0, width, height });
  await settlesTo(`the page at ${width} by ${height}`, () => page.execute('return [window.innerWidth, window.innerHeight];'),
    [width, height], 30000);
}

// The stored state (revision and data), read as the page reads it.
export async function storedState(page) {
  const state = await page.invoke('read_state');
  assert.equal(state.ok, true, JSON.stringify(state));
  return state.value;
}

// Replaces the stored settings with `data`, over whatever revision is stored.
export async function commitSettings(page, data) {
  const current = await storedState(page);
  const committed = await page.invoke('commit_state', { expected: current.revision, data });
  assert.equal(committed.ok, true, JSON.stringify(committed));
}
