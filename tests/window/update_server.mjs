// A release on a loopback HTTPS server for the real program's updater: the
// update fixtures (a test authority, a release key, a package) made for this
// run, the package signed, the manifest served, and the program's test
// arguments that point it there and at an installer step writing into a
// private root.

import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const here = (path) => fileURLToPath(new URL(path, import.meta.url));
export const PACKAGE = 'Orvane-2.0.1-linux-amd64.deb';
export const NOTES = 'A clearer dial.\nThe reminder sound can be changed.';

function runTool(command, args) {
  const result = spawnSync(command, args, { encoding: 'utf8' });
  assert.equal(result.status, 0, `${command} ${args.join(' ')}: ${result.stderr}`);
  return result.stdout;
}

// The loopback server of the update tests; answers once it listens.
function startServer(fixtures, routes) {
  const server = spawn('python3', [here('../updates/https_server.py'), `${fixtures}/server.pem`,
    `${fixtures}/server.key`, routes, `${fixtures}/requests.log`], { stdio: ['ignore', 'pipe', 'inherit'] });
  const port = new Promise((resolve, reject) => {
    server.stdout.once('data', (chunk) => resolve(Number.parseInt(String(chunk), 10)));
    server.once('exit', (code) => reject(new Error(`the test server ended with ${code}`)));
  });
  return { server, port };
}

/**
 * @param {object} desktop the harness's desktop
 * @param {{chunk: number, delay: number}} download how the package is sent: bytes per write and seconds between
 * @returns {Promise<{args: string[], fixtures: string, installRoot: string, stop: () => void}>}
 */
export async function startUpdateServer(desktop, download) {
  const fixtures = `${desktop.root}/update-fixtures`;
  const installRoot = `${desktop.root}/install-root`;
  const stepTemp = `${desktop.root}/update-temp`;
  runTool(here('../updates/make_fixtures.sh'), [fixtures]);
  mkdirSync(installRoot);
  mkdirSync(stepTemp);
  runTool('minisign', ['-S', '-s', `${fixtures}/release.key`, '-m', `${fixtures}/${PACKAGE}`, '-x',
    `${fixtures}/${PACKAGE}.minisig`, '-t', `version:2.0.1 file:${PACKAGE}`]);

  const routes = `${fixtures}/routes.json`;
  writeFileSync(routes, '{}');
  const { server, port: listening } = startServer(fixtures, routes);
  const port = await listening;
  const address = (path) => `https://localhost:${port}${path}`;
  const manifest = {
    version: '2.0.1',
    notes: NOTES,
    url: address(`/downloads/${PACKAGE}`),
    signature: readFileSync(`${fixtures}/${PACKAGE}.minisig`).toString('base64'),
  };
  writeFileSync(routes, JSON.stringify({
    '/updates/stable.json': { body: JSON.stringify(manifest) },
    [`/downloads/${PACKAGE}`]: { body_file: `${fixtures}/${PACKAGE}`, ...download },
  }));
  // The program reaches the loopback server directly whatever this machine's proxy.
  Object.assign(desktop.env, { https_proxy: '', HTTPS_PROXY: '', all_proxy: '', ALL_PROXY: '', no_proxy: '*' });
  return {
    args: [`--update-test-endpoint=${address('/updates/stable.json')}`,
      `--update-test-pubkey=${readFileSync(`${fixtures}/release.pub`).toString('base64')}`,
      `--update-test-ca=${fixtures}/ca.pem`,
      '--update-test-installer=/usr/bin/python3', `--update-test-installer=${here('../updates/test_installer.py')}`,
      `--update-test-installer=${installRoot}`, `--update-test-temp=${stepTemp}`],
    fixtures,
    installRoot,
    stop: () => server.kill(),
  };
}
