import assert from 'node:assert/strict';
import { afterEach, beforeEach, describe, test } from 'node:test';
import { invokeCommand, listenEvent } from '../../web/src/dom/bridge.js';

// A stand-in for the shell's injected bridge that records the traffic.
function fakeShell({ answer = async () => null } = {}) {
  const shell = {
    calls: [],
    callbacks: new Map(),
    forgotten: [],
    nextCallbackId: 7,
    invoke(name, args) {
      shell.calls.push({ name, args });
      return answer(name, args);
    },
    addCallback(fn) {
      const id = shell.nextCallbackId++;
      shell.callbacks.set(id, fn);
      return id;
    },
    removeCallback(id) {
      shell.forgotten.push(id);
    },
    // What the shell does when the back end emits an event.
    emit(id, event) {
      shell.callbacks.get(id)(event);
    },
  };
  return shell;
}

let savedWindow;
beforeEach(() => {
  savedWindow = Object.getOwnPropertyDescriptor(globalThis, 'window');
  globalThis.window = {};
});
afterEach(() => {
  if (savedWindow) Object.defineProperty(globalThis, 'window', savedWindow);
  else delete globalThis.window;
});

describe('invokeCommand', () => {
  test('hands the name and arguments to the bridge and resolves with the result', async () => {
    const shell = fakeShell({ answer: async (name) => (name === 'read_state' ? { revision: 'empty' } : null) });
    window.__orvane_shell = shell;

    assert.deepEqual(await invokeCommand('read_state'), { revision: 'empty' });
    await invokeCommand('commit_state', { expected: 'empty', data: {} });
    assert.deepEqual(shell.calls, [
      { name: 'read_state', args: {} },
      { name: 'commit_state', args: { expected: 'empty', data: {} } },
    ]);
  });

  const refusals = [
    { how: 'a bare error text', answer: async () => Promise.reject('conflict'), text: 'conflict' },
    { how: 'an Error', answer: async () => Promise.reject(new Error('invalid-data')), text: 'invalid-data' },
    { how: 'an error-like object from another script world', answer: async () => Promise.reject({ message: 'denied' }), text: 'denied' },
    {
      how: 'a synchronous throw',
      answer: () => {
        throw new Error('Command logging_share_card not allowed by ACL');
      },
      text: 'Command logging_share_card not allowed by ACL',
    },
  ];
  for (const { how, answer, text } of refusals) {
    test(`rejects with the bare text when the bridge refuses with ${how}`, async () => {
      window.__orvane_shell = fakeShell({ answer });
      await assert.rejects(invokeCommand('commit_state'), (reason) => reason === text);
    });
  }

  test('rejects with a text when the page runs without the bridge', async () => {
    await assert.rejects(invokeCommand('read_state'), (reason) => typeof reason === 'string' && reason !== '');
  });
});

describe('listenEvent', () => {
  test('registers the handler, which receives each event object', async () => {
    const shell = fakeShell({ answer: async () => 41 });
    window.__orvane_shell = shell;
    const received = [];

    await listenEvent('clock-heartbeat', (event) => received.push(event));
    assert.deepEqual(shell.calls, [
      { name: 'plugin:event|listen', args: { event: 'clock-heartbeat', target: { kind: 'Any' }, handler: 7 } },
    ]);
    const event = { event: 'clock-heartbeat', id: 41, payload: 'Europe/Berlin' };
    shell.emit(7, event);
    assert.deepEqual(received, [event]);
  });

  test('the unlisten function forgets the handler and stops the listener once', async () => {
    const shell = fakeShell({ answer: async (name) => (name === 'plugin:event|listen' ? 41 : null) });
    window.__orvane_shell = shell;
    const payloads = [];

    const unlisten = await listenEvent('logging-invalidated', ({ payload }) => payloads.push(payload));
    await unlisten();
    await unlisten();
    shell.emit(7, { event: 'logging-invalidated', id: 41, payload: null });

    assert.deepEqual(shell.calls.slice(1), [
      { name: 'plugin:event|unlisten', args: { event: 'logging-invalidated', eventId: 41 } },
    ]);
    assert.deepEqual(shell.forgotten, [7]);
    assert.deepEqual(payloads, [], 'an event still on its way after unlisten is dropped');
  });

  test('a refused listen rejects with the text and forgets the callback', async () => {
    const shell = fakeShell({ answer: async () => Promise.reject(new Error('Command plugin:event|listen not allowed by ACL')) });
    window.__orvane_shell = shell;

    await assert.rejects(listenEvent('desktop-update-state', () => {}), (reason) => reason === 'Command plugin:event|listen not allowed by ACL');
    assert.deepEqual(shell.forgotten, [7]);
  });

  test('works with a bridge that cannot forget callbacks', async () => {
    const shell = fakeShell({ answer: async () => 3 });
    delete shell.removeCallback;
    window.__orvane_shell = shell;
    const payloads = [];

    const unlisten = await listenEvent('clock-heartbeat', ({ payload }) => payloads.push(payload));
    shell.emit(7, { event: 'clock-heartbeat', id: 3, payload: 'UTC' });
    await unlisten();
    shell.emit(7, { event: 'clock-heartbeat', id: 3, payload: 'Asia/Tokyo' });
    assert.deepEqual(payloads, ['UTC']);
  });
});
