// A stand-in for the whole back end behind the shell's page bridge: the state
// commands (through FakeStateBackend), desktop options, the system zone, the
// update status, reminder plans, the private log (through createFakeVault),
// window and notification keys, and events. `install(window)` puts it where
// the page looks for the bridge.
import { FakeStateBackend } from '../fixtures/fake-state-backend.js';
import { createFakeVault } from './fake-vault.js';

const STATE_COMMANDS = new Set(['read_state', 'commit_state', 'clear_state']);

export class FakeDesktop {
  constructor({ now, zone = 'Europe/Berlin', options = { background: false, notifications: true, autostart: false }, log = null, version = '0.1.3' } = {}) {
    this.state = new FakeStateBackend({ now });
    this.vault = createFakeVault({ log });
    this.zone = zone;
    this.version = version;
    this.options = options;
    this.fullScreen = false;
    this.notificationsGranted = true;
    this.calls = [];
    this.refusals = new Map();
    this.delays = new Map();
    this.callbacks = new Map();
    this.listeners = new Map();
    this.nextCallback = 1;
  }

  /** Every call of `command` rejects with `text` (until `accept`). */
  refuse(command, text = 'failed') {
    this.refusals.set(command, text);
  }

  accept(command) {
    this.refusals.delete(command);
  }

  /** The next call of `command` waits for the promise before it answers. */
  delayNext(command, promise) {
    this.delays.set(command, promise);
  }

  called(command) {
    return this.calls.filter((call) => call.command === command);
  }

  async invoke(command, args = {}) {
    const call = { command, args: structuredClone(args) };
    this.calls.push(call);
    const delay = this.delays.get(command);
    if (delay) {
      this.delays.delete(command);
      await delay;
    }
    if (this.refusals.has(command)) throw this.refusals.get(command);
    if (STATE_COMMANDS.has(command)) return this.state.invoke(command, args);
    return this.answer(command, args);
  }

  answer(command, args) {
    const logging = this.vault.answer(command, args);
    if (logging !== undefined) return logging;
    switch (command) {
      case 'desktop_options': return { ...this.options };
      case 'set_desktop_options': this.options = { ...args.options }; return null;
      case 'system_time_zone': return this.zone;
      case 'desktop_update': return { phase: 'idle', currentVersion: this.version, version: null, notes: null, token: null, downloaded: 0, total: null, error: null };
      case 'replace_reminders':
        if (args.zone === '') throw 'invalid-data';
        return null;
      case 'plugin:window|is_fullscreen': return this.fullScreen;
      case 'plugin:window|set_fullscreen': this.fullScreen = args.value; return null;
      case 'plugin:notification|is_permission_granted': return this.notificationsGranted;
      case 'plugin:notification|request_permission': return this.notificationsGranted ? 'granted' : 'denied';
      case 'plugin:event|listen': {
        const id = this.listeners.size + 1;
        this.listeners.set(id, { event: args.event, handler: args.handler });
        return id;
      }
      case 'plugin:event|unlisten': this.listeners.delete(args.eventId); return null;
      default: throw `Command ${command} not allowed by ACL`;
    }
  }

  /** Delivers a back-end event to every page listener of it. */
  emit(event, payload) {
    for (const [id, listener] of this.listeners) {
      if (listener.event === event) this.callbacks.get(listener.handler)?.({ event, id, payload: structuredClone(payload) });
    }
  }

  install(window) {
    window.__orvane_shell = Object.freeze({
      invoke: (command, args) => this.invoke(command, args),
      addCallback: (callback) => {
        const id = this.nextCallback++;
        this.callbacks.set(id, callback);
        return id;
      },
      removeCallback: (id) => this.callbacks.delete(id),
    });
    return this;
  }
}
