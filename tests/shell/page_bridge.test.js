// The page's side of the shell bridge (src/shell/gtk/page_bridge.js), run in
// a fresh script context with a stand-in for WebKit's message handler.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import { describe, test } from 'node:test';
import vm from 'node:vm';

const source = fs.readFileSync(new URL('../../src/shell/gtk/page_bridge.js', import.meta.url), 'utf8');

// A window whose message handler answers like the native side: the result
// as JSON text, or a rejection with an Error carrying the text.
function load(answer = async () => 'null', { reportLater = queueMicrotask } = {}) {
  const posted = [];
  const window = {
    webkit: {
      messageHandlers: {
        orvane: {
          postMessage(message) {
            posted.push(message);
            return answer(message);
          },
        },
      },
    },
  };
  const context = vm.createContext({ window, crypto: globalThis.crypto, queueMicrotask: reportLater });
  vm.runInContext(source, context);
  return { shell: window.__orvane_shell, posted, window };
}

describe('invoke', () => {
  test('posts the command with its arguments as JSON text and resolves with the parsed answer', async () => {
    const { shell, posted } = load(async () => '{"revision":"empty","data":null}');
    assert.deepEqual({ ...(await shell.invoke('read_state')) }, { revision: 'empty', data: null });
    await shell.invoke('commit_state', { expected: 'empty', data: { a: [1, 'two'] } });
    assert.deepEqual(posted.map((m) => [...m]), [
      ['read_state', '{}'],
      ['commit_state', '{"expected":"empty","data":{"a":[1,"two"]}}'],
    ]);
  });

  test('rejects with the bare error text, never an Error', async () => {
    const { shell } = load(async () => {
      throw new Error('Command logging_share_card not allowed by ACL');
    });
    await assert.rejects(shell.invoke('logging_share_card'), (reason) => {
      assert.equal(reason, 'Command logging_share_card not allowed by ACL');
      return true;
    });
  });

  test('arguments that are not JSON are refused without posting anything', async () => {
    const { shell, posted } = load();
    const cyclic = {};
    cyclic.self = cyclic;
    for (const args of [{ big: 1n }, cyclic, () => {}]) {
      await assert.rejects(shell.invoke('read_state', args), (reason) => typeof reason === 'string');
    }
    assert.equal(posted.length, 0);
  });

  test('every other failure settles with its text as a string', async () => {
    const cases = [
      ['a posting that throws', () => { throw new Error('posting refused'); }, 'read_state', 'posting refused'],
      ['a rejection that is a bare string', async () => { throw 'conflict'; }, 'read_state', 'conflict'],
      ['a rejection without a message', async () => { throw 7; }, 'read_state', '7'],
      ['a command name that is not text', async () => 'null', { toString() { throw new Error('no name'); } }, 'no name'],
    ];
    for (const [name, answer, cmd, text] of cases) {
      const { shell } = load(answer);
      await assert.rejects(shell.invoke(cmd), (reason) => {
        assert.equal(reason, text, name);
        return true;
      });
    }
  });

  test('an answer that is not JSON text settles as "failed"', async () => {
    const { shell } = load(async () => undefined);
    await assert.rejects(shell.invoke('read_state'), (reason) => reason === 'failed');
  });
});

describe('callbacks and event delivery', () => {
  test('dispatch hands the event object to the registered callback', () => {
    const { shell } = load();
    const seen = [];
    const id = shell.addCallback((event) => seen.push(event));
    const other = shell.addCallback(() => seen.push('wrong'));
    assert.equal(typeof id, 'number');
    assert.ok(Number.isSafeInteger(id) && id > 0);
    assert.notEqual(id, other);
    shell.dispatch(id, { event: 'clock-heartbeat', id: 3, payload: 'Etc/UTC' });
    assert.deepEqual(seen, [{ event: 'clock-heartbeat', id: 3, payload: 'Etc/UTC' }]);
  });

  test('unknown and forgotten ids are ignored; a once-callback runs once', () => {
    const { shell } = load();
    let calls = 0;
    const id = shell.addCallback(() => calls++);
    const once = shell.addCallback(() => calls++, true);
    shell.dispatch(id + 1000, {});
    shell.dispatch(once, {});
    shell.dispatch(once, {});
    shell.removeCallback(id);
    shell.dispatch(id, {});
    assert.equal(calls, 1);
  });

  test('a callback that throws does not throw out of dispatch, and the fault is still raised', () => {
    const later = [];
    const { shell } = load(undefined, { reportLater: (fn) => later.push(fn) });
    const id = shell.addCallback(() => {
      throw new Error('page fault');
    });
    assert.doesNotThrow(() => shell.dispatch(id, {}));
    assert.equal(later.length, 1);
    assert.throws(later[0], /page fault/);
  });

  test('ids start somewhere new on every page load', () => {
    const first = load().shell.addCallback(() => {});
    const second = load().shell.addCallback(() => {});
    assert.notEqual(first, second);
  });
});

test('the bridge cannot be replaced or changed by the page', () => {
  const { shell, window } = load();
  assert.ok(Object.isFrozen(shell));
  assert.throws(() => {
    window.__orvane_shell = {};
  }, TypeError);
  assert.equal(window.__orvane_shell, shell);
});
