// Events the back end sends the real page: the reminder thread's heartbeat
// with the system's zone, and "logging-invalidated" when logind (dbusmock's,
// on the private bus, which stands in for the system bus here) reports that
// the machine sleeps or our session locks. Run by harness.mjs.

import assert from 'node:assert/strict';

import { eventually, sleep, startLogind } from './window_checks.mjs';

const APP_PAGE = 'clock://localhost/index.html';

// Resolves the first `count` payloads of `event` the page receives, or what
// came within `timeoutMs`.
function collect(page, event, count, timeoutMs = 8000) {
  return page.executeAsync(
    `const [event, count, timeoutMs, done] = arguments;
     const shell = window.__orvane_shell;
     const seen = [];
     const handler = shell.addCallback((delivery) => {
       seen.push(delivery.payload);
       if (seen.length === count) done({ seen });
     });
     shell.invoke('plugin:event|listen', { event, target: { kind: 'Any' }, handler })
       .catch((error) => done({ error: String(error) }));
     setTimeout(() => done({ seen, timedOut: true }), timeoutMs);`,
    [event, count, timeoutMs],
  );
}

// Starts keeping the payloads of `event` in the page and answers once the
// listener is registered; `received` reads what came so far.
async function listenFor(page, event) {
  const key = await page.executeAsync(
    `const [event, done] = arguments;
     const shell = window.__orvane_shell;
     window.__received ??= [];
     const seen = [];
     const key = window.__received.push(seen) - 1;
     const handler = shell.addCallback((delivery) => seen.push(delivery.payload));
     shell.invoke('plugin:event|listen', { event, target: { kind: 'Any' }, handler })
       .then(() => done(key), (error) => done({ error: String(error) }));`,
    [event],
  );
  assert.equal(typeof key, 'number', JSON.stringify(key));
  return { received: () => page.execute('return window.__received[arguments[0]];', [key]) };
}

export async function run(desktop) {
  const { logind, mock } = await startLogind(desktop);
  const page = await desktop.session();
  await page.navigate(APP_PAGE);

  await desktop.step('"clock-heartbeat" keeps arriving with the system zone', async () => {
    const result = await collect(page, 'clock-heartbeat', 3);
    assert.equal(result.timedOut, undefined, JSON.stringify(result));
    // The harness runs the program with TZ=Etc/UTC unless told otherwise.
    assert.deepEqual(result.seen, Array(3).fill(process.env.TZ ?? 'Etc/UTC'));
  });

  await desktop.step('suspend, resume and a session lock each lock the private log; unlock does not', async () => {
    const manager = ['/org/freedesktop/login1', 'EmitSignal', 'org.freedesktop.login1.Manager', 'PrepareForSleep', 'b'];
    const session = '/org/freedesktop/login1/session/c1';
    for (const [what, send] of [
      ['suspend', () => mock(...manager, '[<true>]')],
      ['resume', () => mock(...manager, '[<false>]')],
      ['lock', () => mock(session, 'EmitSignal', 'org.freedesktop.login1.Session', 'Lock', '', '[]')],
    ]) {
      const listener = await listenFor(page, 'logging-invalidated');
      assert.equal(send().status, 0, what);
      await eventually(`"logging-invalidated" after ${what}`, async () => (await listener.received()).length > 0, 20000);
      assert.deepEqual(await listener.received(), [null], what);
    }
    const listener = await listenFor(page, 'logging-invalidated');
    assert.equal(mock(session, 'EmitSignal', 'org.freedesktop.login1.Session', 'Unlock', '', '[]').status, 0);
    await sleep(2000);
    assert.deepEqual(await listener.received(), [], 'unlock');
  });

  logind.kill('SIGTERM');
}
