// The program's window end to end: the page from the app-local origin under
// its content security policy, the bridge's answers and refusals, the
// navigation guard, the window's size rules and the single-instance
// hand-over. Run by harness.mjs.

import assert from 'node:assert/strict';

import { preferences } from '../web/fixtures/documents.js';
import { eventually, settlesTo, sleep } from './window_checks.mjs';

export const windowManager = true;

const APP_PAGE = 'clock://localhost/index.html';

function orvaneWindows(desktop) {
  const listed = desktop.x('wmctrl', ['-l']);
  assert.equal(listed.status, 0, `wmctrl -l failed: ${listed.stderr}`);
  return listed.stdout.split('\n').filter((line) => / Orvane$/.test(line));
}

export async function run(desktop) {
  const page = await desktop.session();

  await desktop.step('the page loads from the app-local origin', async () => {
    await page.navigate(APP_PAGE);
    assert.equal(await page.url(), APP_PAGE);
    assert.equal(await page.title(), 'Orvane');
  });

  await desktop.step('the response carries the content security policy, and it is enforced', async () => {
    const outcome = await page.executeAsync(`
      const done = arguments[arguments.length - 1];
      const seen = [];
      document.addEventListener('securitypolicyviolation', (e) =>
        seen.push({ directive: e.effectiveDirective, policy: e.originalPolicy }));
      window.__inlineScriptRan = false;
      const script = document.createElement('script');
      script.textContent = 'window.__inlineScriptRan = true;';
      document.head.append(script);
      setTimeout(() => done({ ran: window.__inlineScriptRan, seen }), 300);`);
    assert.equal(outcome.ran, false, 'an inline script ran');
    const violation = outcome.seen.find((v) => v.directive.startsWith('script-src'));
    assert.ok(violation, `no script-src violation reported: ${JSON.stringify(outcome.seen)}`);
    assert.match(violation.policy, /^default-src 'none'; script-src 'self'; /);
  });

  await desktop.step('granted framework keys answer through the bridge', async () => {
    assert.deepEqual(await page.invoke('plugin:window|is_fullscreen', { label: 'main' }), { ok: true, value: false });
    const listened = await page.executeAsync(`
      const done = arguments[arguments.length - 1];
      const shell = window.__orvane_shell;
      const handler = shell.addCallback(() => {});
      shell.invoke('plugin:event|listen', { event: 'clock-heartbeat', target: { kind: 'Any' }, handler })
        .then((id) => done({ handler, id }), (error) => done({ error }));`);
    assert.equal(typeof listened.handler, 'number');
    assert.equal(typeof listened.id, 'number', JSON.stringify(listened));
    assert.deepEqual(
      await page.invoke('plugin:event|unlisten', { event: 'clock-heartbeat', eventId: listened.id }),
      { ok: true, value: null });
  });

  await desktop.step('a command not granted to the window is refused with the bare text', async () => {
    assert.deepEqual(await page.invoke('logging_share_card', {}), {
      ok: false,
      type: 'string',
      error: 'Command logging_share_card not allowed by ACL',
    });
  });

  await desktop.step('a NUL byte cuts neither a command name nor its arguments short', async () => {
    // Posted past the page's own script, as any code in the page could.
    const post = (key, argsJson) => page.executeAsync(`
      const done = arguments[arguments.length - 1];
      window.webkit.messageHandlers.orvane.postMessage([arguments[0], arguments[1]])
        .then((reply) => done({ ok: true, reply }), (error) => done({ ok: false, error: error.message }));`,
      [key, argsJson]);
    const before = await page.invoke('read_state');
    assert.equal(before.ok, true, JSON.stringify(before));

    assert.deepEqual(await post('read_state\u0000xyz', '{}'), {
      ok: false,
      error: 'Command read_state\\u0000xyz not allowed by ACL',
    });
    const args = JSON.stringify({
      expected: before.value.revision,
      data: { schemaVersion: 1, preferences: preferences(), sessions: [] },
    });
    for (const tail of ['\u0000 {"this is": not json', '\u0000', ' \u0000']) {
      const refused = await post('commit_state', args + tail);
      assert.equal(refused.ok, false, JSON.stringify(refused));
      assert.match(refused.error, /^arguments of `commit_state`: not JSON: /);
    }
    assert.deepEqual(await page.invoke('read_state'), before);
  });

  await desktop.step('a posted text with an unpaired surrogate is refused whole, not cut short', async () => {
    // Built in the page: a lone surrogate does not survive the driver's JSON.
    const outcomes = await page.executeAsync(`
      const done = arguments[arguments.length - 1];
      const lone = String.fromCharCode(0xd800);
      const post = (key, args) => window.webkit.messageHandlers.orvane.postMessage([key, args])
        .then((reply) => ({ ok: true, reply }), (error) => ({ ok: false, error: error.message }));
      Promise.all([
        post('read_state' + lone + 'xyz', '{}'),
        post('read_state', '{}' + lone),
        post('logging_request', JSON.stringify({ request: JSON.stringify({ op: 'status' }) }) + lone + 'junk'),
        post(String.fromCharCode(0xdc00), '{}'),
      ]).then(done);`);
    for (const outcome of outcomes) assert.deepEqual(outcome, { ok: false, error: 'malformed command message' });
    assert.equal((await page.invoke('read_state')).ok, true);
  });

  await desktop.step('a framework key with a missing argument is refused with a text naming it', async () => {
    const answer = await page.invoke('plugin:window|set_fullscreen', { label: 'main' });
    assert.equal(answer.ok, false);
    assert.equal(answer.type, 'string');
    assert.match(answer.error, /`value`/);
  });

  await desktop.step('the page cannot leave the app-local origin or open windows', async () => {
    const opened = await page.execute(`
      const opened = window.open('https://example.org/', '_blank');
      location.href = 'https://example.org/';
      return opened === null;`);
    assert.equal(opened, true, 'window.open returned a window');
    await sleep(1000);
    assert.equal(await page.url(), APP_PAGE);
    assert.equal(await page.execute('return typeof window.__orvane_shell.invoke;'), 'function');
    assert.equal((await page.request('GET', '/window/handles')).length, 1);
  });

  await desktop.step('the window opens at 1100 by 900 and stops at 360 by 600', async () => {
    const rect = await page.request('GET', '/window/rect');
    assert.deepEqual([rect.width, rect.height], [1100, 900]);
    // The driver answers with the size it saw by its own deadline; a loaded
    // window manager may configure the window later, so look again.
    const resize = async (asked, expected) => {
      await page.request('POST', '/window/rect', asked);
      await settlesTo(`the window at ${expected.join(' by ')}`, async () => {
        const rect = await page.request('GET', '/window/rect');
        return [rect.width, rect.height];
      }, expected, 30000);
    };
    await resize({ width: 100, height: 100 }, [360, 600]);
    await resize({ width: 1100, height: 900 }, [1100, 900]);
  });

  await desktop.step('a second launch hands over to the running window and exits 0', async () => {
    if (desktop.windowManager) {
      assert.equal(orvaneWindows(desktop).length, 1);
      // Take the focus away, so that getting it back is the hand-over's doing.
      await page.request('POST', '/window/minimize', {});
      // Generous waits: on a loaded machine the window manager is slow to answer.
      await eventually('the window losing the focus', () => page.execute('return !document.hasFocus();'), 30000);
    }
    const second = await desktop.launch([], { timeoutMs: 30000 });
    assert.equal(second.signal, null, `the second launch was killed after ${second.ms} ms`);
    assert.equal(second.code, 0, `exit code ${second.code}: ${second.output}`);
    if (desktop.windowManager) {
      await eventually('the first window taking the focus', () => page.execute('return document.hasFocus();'), 30000);
      assert.equal(orvaneWindows(desktop).length, 1, 'the second launch left a window');
    }
    assert.equal(await page.url(), APP_PAGE);
    assert.equal((await page.request('GET', '/window/handles')).length, 1);
  });
}
