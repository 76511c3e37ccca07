// The back end as the built page sees it through the shell's bridge, for the
// browser tests: run in the page before its modules (`addFakeBackend`), it
// defines window.__orvane_shell and keeps what the page sent in
// window.__backend. It is self-contained because it runs inside the page;
// the private log's commands go to the fake vault (../support/fake-vault.js),
// installed into the page from its source text.
import { createFakeVault } from '../support/fake-vault.js';

/**
 * @param {{stored: object | null, zone: string, options: object, log?: {secret: string, records: object} | null}} config
 */
export function installFakeBackend(config) {
  // The test origin is not a secure context, so crypto.randomUUID is missing.
  let revisions = 0;
  const newRevision = () => `00000000-0000-4000-8000-${String(++revisions).padStart(12, '0')}`;
  const backend = {
    calls: [],
    row: config.stored === null ? null : { revision: newRevision(), data: config.stored },
    zone: config.zone,
    options: config.options,
    fullScreen: false,
    // Set to refuse full screen, as a window manager may.
    refuseFullScreen: false,
    // Backups: what "Save backup" wrote, and what the next "Restore backup"
    // reads (null: the user cancels the file dialog).
    savedBackups: [],
    backupToRead: null,
    opened: [],
    // Set to make the next commit fail as a broken store would.
    failNextCommit: false,
    callbacks: new Map(),
    listeners: new Map(),
    // The private log: `logging_request` and the archive file commands.
    vault: window.__createFakeVault?.({ log: config.log ?? null }) ?? null,
  };
  window.__backend = backend;
  let nextCallback = 1;

  // `desktop_update`: "status" and "cancel" answer at once; a check, download
  // or install starts (its phase is emitted) and stays open until the test
  // calls `finish` with the outcome's members. `progress` reports bytes.
  const IDLE = { phase: 'idle', currentVersion: '0.1.3', version: null, notes: null, token: null, downloaded: 0, total: null, error: null };
  const STARTS = { check: 'checking', download: 'downloading', install: 'installing' };
  const updates = { status: { ...IDLE }, running: null };
  backend.updates = updates;
  updates.emit = (changes) => {
    updates.status = { ...updates.status, ...changes };
    backend.emit('desktop-update-state', structuredClone(updates.status));
  };
  updates.progress = (downloaded, total) => updates.emit({ downloaded, total });
  updates.finish = (changes) => {
    const { resolve } = updates.running;
    updates.running = null;
    updates.emit(changes);
    resolve(structuredClone(updates.status));
  };
  function updateAnswer(request) {
    const running = ['checking', 'downloading', 'installing'].includes(updates.status.phase);
    if (request.op === 'status') return updates.status;
    if (request.op === 'cancel') {
      if (updates.status.phase === 'installing') throw 'busy';
      updates.running?.reject('cancelled');
      updates.running = null;
      updates.emit(IDLE);
      return updates.status;
    }
    if (running) throw 'busy';
    if (request.op !== 'check' && request.token !== updates.status.token) throw 'stale-update';
    const started = { phase: STARTS[request.op], error: null, downloaded: 0, total: null };
    updates.emit(request.op === 'check' ? { ...started, version: null, notes: null, token: null } : started);
    return new Promise((resolve, reject) => { updates.running = { resolve, reject }; });
  }

  const snapshot = () => (backend.row === null
    ? { revision: 'empty', data: null }
    : { revision: backend.row.revision, data: structuredClone(backend.row.data) });

  function answer(command, args) {
    const logging = backend.vault?.answer(command, args);
    if (logging !== undefined) return logging;
    switch (command) {
      case 'read_state': return snapshot();
      case 'commit_state':
        if (backend.failNextCommit) {
          backend.failNextCommit = false;
          throw 'failed';
        }
        if (args.expected !== snapshot().revision) throw 'conflict';
        backend.row = { revision: newRevision(), data: args.data };
        return snapshot();
      case 'clear_state':
        backend.row = null;
        return { revision: newRevision(), data: null };
      case 'desktop_options': return backend.options;
      case 'system_time_zone': return backend.zone;
      case 'desktop_update': return updateAnswer(args.request);
      case 'replace_reminders': return null;
      case 'set_desktop_options': backend.options = args.options; return null;
      case 'save_backup': backend.savedBackups.push(args.contents); return true;
      case 'read_backup': return backend.backupToRead;
      case 'open_publication': backend.opened.push(args.publicationId); return null;
      case 'plugin:window|is_fullscreen': return backend.fullScreen;
      case 'plugin:window|set_fullscreen':
        if (backend.refuseFullScreen) throw 'refused';
        backend.fullScreen = args.value;
        return null;
      case 'plugin:notification|is_permission_granted': return true;
      case 'plugin:event|listen': {
        const id = backend.listeners.size + 1;
        backend.listeners.set(id, args);
        return id;
      }
      case 'plugin:event|unlisten': backend.listeners.delete(args.eventId); return null;
      default: throw `Command ${command} not allowed by ACL`;
    }
  }

  backend.emit = (event, payload) => {
    for (const [id, listener] of backend.listeners) {
      if (listener.event === event) backend.callbacks.get(listener.handler)?.({ event, id, payload });
    }
  };
  // The reminder thread's heartbeat.
  setInterval(() => backend.emit('clock-heartbeat', backend.zone), 1000);

  window.__orvane_shell = Object.freeze({
    invoke(command, args = {}) {
      backend.calls.push({ command, args: JSON.parse(JSON.stringify(args)) });
      // Every answer travels as JSON text, as the shell's does.
      const asJson = (value) => JSON.parse(JSON.stringify(value ?? null));
      try {
        return Promise.resolve(answer(command, args)).then(asJson);
      } catch (text) {
        return Promise.reject(text);
      }
    },
    addCallback(callback) {
      const id = nextCallback++;
      backend.callbacks.set(id, callback);
      return id;
    },
    removeCallback: (id) => backend.callbacks.delete(id),
  });
}

/**
 * Installs the fake back end (with the fake vault) into every document the
 * page loads from now on.
 * @param {object} page a playwright page
 * @param {Parameters<typeof installFakeBackend>[0]} config
 */
export async function addFakeBackend(page, config) {
  await page.addInitScript({ content: `window.__createFakeVault = ${createFakeVault.toString()};` });
  await page.addInitScript(installFakeBackend, config);
}
