// The built programs as a person starts them from a terminal with no
// display: --help, --version and refused options are answered before
// anything else and leave no file behind, GTK's own options are taken, what
// neither takes is refused even beside --help, and a start that cannot go
// on says what is missing and how to mend it.
// ctest gives the programs and the version in ORVANE_PROGRAM,
// ORVANE_TEST_PROGRAM and ORVANE_VERSION.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, describe, test } from 'node:test';

const PROGRAMS = { shipped: process.env.ORVANE_PROGRAM, 'test build': process.env.ORVANE_TEST_PROGRAM };
const VERSION = process.env.ORVANE_VERSION;
const NO_DISPLAY =
  'orvane: could not open a display; set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland) to a running graphical session\n';

const roots = [];
after(() => roots.forEach((root) => fs.rmSync(root, { recursive: true, force: true })));

// A home of its own with private XDG folders, and no display or session bus.
function freshHome() {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'orvane-start-'));
  roots.push(root);
  const env = { PATH: process.env.PATH, LANG: 'C.UTF-8', LSAN_OPTIONS: process.env.LSAN_OPTIONS ?? '' };
  for (const [name, dir] of Object.entries({
    HOME: 'home', XDG_RUNTIME_DIR: 'run', XDG_DATA_HOME: 'data', XDG_CACHE_HOME: 'cache', XDG_CONFIG_HOME: 'config',
  })) {
    env[name] = path.join(root, dir);
    fs.mkdirSync(env[name], { mode: 0o700 });
  }
  env.DBUS_SESSION_BUS_ADDRESS = `unix:path=${path.join(root, 'no-bus')}`;
  return { root, env };
}

function start(program, args, home, env = home.env) {
  const result = spawnSync(program, args, { env, encoding: 'utf8', timeout: 60000 });
  assert.equal(result.signal, null, `${args.join(' ')}: ended by ${result.signal}: ${result.stderr}`);
  return result;
}

// Every file under the home's folders, relative to its root.
function filesIn(home) {
  return fs.readdirSync(home.root, { recursive: true }).filter((name) => fs.statSync(path.join(home.root, name)).isFile());
}

for (const [build, program] of Object.entries(PROGRAMS)) {
  describe(`the ${build}`, () => {
    test('--help and --version answer on standard output with 0 beside GTK\'s own options', () => {
      const home = freshHome();
      for (const args of [['--help'], ['--display=:4242', '--help'], ['--help', '--display', ':4242'], ['--', '--help']]) {
        const result = start(program, args, home);
        assert.equal(result.status, 0, args.join(' '));
        assert.match(result.stdout, /^Usage: orvane \[--help \| --version\] \[GTK option\.\.\.\]\n/);
        assert.match(result.stdout, /\n {2}--version {3}show the program's name and version and exit\n/);
        assert.equal(result.stderr, '');
      }
      const versions = [['--version'], ['--version', '--help'], ['--gtk-module=none', '--version']];
      if (build === 'test build') versions.push(['--automation', '--version']);
      for (const args of versions) {
        const result = start(program, args, home);
        assert.equal(result.status, 0, args.join(' '));
        assert.equal(result.stdout, `Orvane ${VERSION}\n`);
        assert.equal(result.stderr, '');
      }
      assert.deepEqual(filesIn(home), [], 'an answer left a file (a lock, the data folder)');
    });

    test('what neither the program nor GTK takes is refused in one line with 2, also beside --help and --version', () => {
      const home = freshHome();
      const refusals = [
        [['--bogus'], 'orvane: unknown option --bogus; see orvane --help\n'],
        [['--bogus', '--help'], 'orvane: unknown option --bogus; see orvane --help\n'],
        [['--help', '--bogus'], 'orvane: unknown option --bogus; see orvane --help\n'],
        [['--bogus', '--version'], 'orvane: unknown option --bogus; see orvane --help\n'],
        [['--version', '--bogus'], 'orvane: unknown option --bogus; see orvane --help\n'],
        // GTK keeps the "--" before it; the refusal names the option.
        [['--', '--bogus'], 'orvane: unknown option --bogus; see orvane --help\n'],
        [['--help', '--', '--bogus'], 'orvane: unknown option --bogus; see orvane --help\n'],
        [['-h'], 'orvane: unknown option -h; see orvane --help\n'],
        [['--help-gtk'], 'orvane: unknown option --help-gtk; see orvane --help\n'],
        [['--display=:4242', 'stray'], 'orvane: unexpected argument stray; see orvane --help\n'],
        [['--help', '--display=:4242', 'stray'], 'orvane: unexpected argument stray; see orvane --help\n'],
      ];
      if (build === 'shipped') {
        refusals.push([['--automation'], 'orvane: automation is available only in the test build\n']);
        refusals.push([['--automation', '--version'], 'orvane: automation is available only in the test build\n']);
        refusals.push([['--bench-report'], 'orvane: unknown option --bench-report; see orvane --help\n']);
      }
      for (const [args, line] of refusals) {
        const result = start(program, args, home);
        assert.equal(result.status, 2, args.join(' '));
        assert.equal(result.stderr, line);
        assert.equal(result.stdout, '');
      }
      // GTK's option without its value: GTK's reason, in the same form.
      for (const args of [['--display'], ['--help', '--display']]) {
        const missing = start(program, args, home);
        assert.equal(missing.status, 2, args.join(' '));
        assert.match(missing.stderr, /^orvane: [^\n]*--display[^\n]*; see orvane --help\n$/);
        assert.equal(missing.stdout, '');
      }
      assert.deepEqual(filesIn(home), [], 'a refusal left a file (a lock, the data folder)');
    });

    test('without a display the start names the display it tried, and opens no database', () => {
      const home = freshHome();
      const fromOption = (name) => `orvane: could not open the display ${name} (from --display); ` +
        'name a running graphical session, or leave --display out to use DISPLAY or WAYLAND_DISPLAY\n';
      const WAY_OUT = '; set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland) to a running graphical session\n';
      const starts = [
        [[], {}, NO_DISPLAY],
        [['--gtk-module=none'], {}, NO_DISPLAY],
        [['--display=:4242'], {}, fromOption(':4242')],
        [['--display', ':4242'], {}, fromOption(':4242')],
        // --display's display, not the environment's
        [['--display=:4242'], { DISPLAY: ':4243' }, fromOption(':4242')],
        [[], { DISPLAY: ':4243' }, `orvane: could not open the display :4243 (from DISPLAY)${WAY_OUT}`],
        [[], { DISPLAY: '' }, NO_DISPLAY],
      ];
      if (build === 'test build') {
        starts.push([['--automation', '--bench-report', '--bench-webkit-acceleration'], {}, NO_DISPLAY]);
      }
      for (const [args, extra, line] of starts) {
        const result = start(program, args, home, { ...home.env, ...extra });
        const shown = `${args.join(' ')} ${JSON.stringify(extra)}`;
        assert.equal(result.status, 1, `${shown}: ${result.stderr}`);
        assert.ok(result.stderr.endsWith(line), `${shown}: ${result.stderr}`);
        assert.doesNotMatch(result.stderr, /application could not start/);
      }
      assert.deepEqual(fs.readdirSync(home.env.XDG_DATA_HOME), [], 'the data folder was made without a window');
    });

    test('a cache folder that others may read, standing in for the runtime folder, is refused with the way out', () => {
      const home = freshHome();
      fs.chmodSync(home.env.XDG_CACHE_HOME, 0o755);
      const { XDG_RUNTIME_DIR: _unset, ...env } = home.env;
      const result = start(program, [], home, env);
      const cache = fs.realpathSync(home.env.XDG_CACHE_HOME);
      assert.equal(result.status, 1);
      assert.equal(result.stderr,
        `orvane: not starting: the runtime folder ${home.env.XDG_CACHE_HOME} has mode 0755, not 0700 ` +
        '(standing in for XDG_RUNTIME_DIR, which is not set to an absolute path); ' +
        `set XDG_RUNTIME_DIR to a folder of yours with mode 0700, or make this one 0700: chmod 700 ${cache}\n`);
      assert.deepEqual(filesIn(home), []);
    });
  });
}
