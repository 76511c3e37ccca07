import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { defaultPreferences } from '../../web/src/schemas/index.js';
import { callStateCommand, createStateRepository } from '../../web/src/settings/state-commands.js';
import { SettingsStore } from '../../web/src/settings/store.js';
import { FakeStateBackend } from './fixtures/fake-state-backend.js';
import {
  IDS, NOW, document, documentWithHistory, edited, endedSession, historyBackup, preferences,
  recordingSession, settingsBackup,
} from './fixtures/documents.js';

// The store's notices, as the user reads them.
const STORE_TEXTS = {
  foreignHistory: 'History from another version is saved here. Open that version to back it up or delete it before saving in this app.',
  unreadable: 'Cannot read saved data. The clock still works for this visit. Existing data is unchanged.',
  updatedElsewhere: 'Settings updated from another window.',
  storageLost: 'Storage changed or became unavailable. Saving is paused; reload to retry.',
  editLost: 'Another window changed your settings. Your last edit was not saved. Review and try again.',
  saveFailed: 'Could not save. Previous settings are kept. Retry or save a backup.',
  deleted: 'App data deleted. Exported files and device backups are kept.',
  deleteConflict: 'Data changed in another window. Reload before deleting.',
  deleteFailed: 'Deletion failed. Saved data may remain. Retry after storage becomes available.',
};

const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

/** A store on a back end, both on the clock `NOW`; `cleared` counts the desktop-option resets. */
function storeOn(backend, { now = () => NOW } = {}) {
  const counters = { cleared: 0 };
  const repository = createStateRepository({ invoke: backend.invoke, now, onCleared: () => { counters.cleared += 1; } });
  const store = new SettingsStore(repository, { now });
  return { store, counters };
}

/**
 * A back end holding `stored` (nothing when undefined) and a store that has
 * loaded from it; `prepare` sets the back end up between the two.
 */
async function loadedStore(stored, prepare = () => {}) {
  const backend = new FakeStateBackend({ now: () => NOW });
  const revision = stored === undefined ? 'empty' : backend.store(stored);
  prepare(backend);
  const { store, counters } = storeOn(backend);
  await store.load();
  return { backend, store, counters, revision };
}

/** Two windows that loaded the same stored document. */
async function twoWindows() {
  const { backend, store: first } = await loadedStore(document());
  const { store: second } = storeOn(backend);
  await second.load();
  return { backend, first, second };
}

/** Records the saving state at every "change" event. */
function watch(store) {
  const seen = [];
  store.addEventListener('change', () => seen.push(store.saving));
  return seen;
}

const commits = (backend) => backend.calls.filter((call) => call.command === 'commit_state');
const darkTheme = (p) => ({ ...p, display: { ...p.display, theme: 'dark' } });
const twentyFourHours = (p) => ({ ...p, display: { ...p.display, timeFormat: '24-hour' } });

describe('callStateCommand', () => {
  const valid = document();
  const future = edited(documentWithHistory(), (d) => { d.sessions = [recordingSession({ startedAtMs: NOW + 1 })]; });
  // [case, how the command settles, expected reason or 'ok']
  const cases = [
    ['a snapshot without a document', () => ({ revision: 'r', data: null }), 'ok'],
    ['a snapshot with a valid document', () => ({ revision: 'r', data: valid }), 'ok'],
    ['a reply whose data key is missing', () => ({ revision: 'r' }), 'invalid-data'],
    ['a revision that is no text', () => ({ revision: 7, data: null }), 'invalid-data'],
    ['a document with an unknown key', () => ({ revision: 'r', data: { ...valid, extra: 1 } }), 'invalid-data'],
    ["a session after the page's clock", () => ({ revision: 'r', data: future }), 'invalid-data'],
    ['a reply that cannot be inspected', () => null, 'failed'],
    ...['unavailable', 'denied', 'failed', 'conflict', 'invalid-data'].map((code) =>
      [`the code "${code}"`, () => { throw code; }, code]),
    ['the code "logging-active"', () => { throw 'logging-active'; }, 'failed'],
    ["the framework's refusal", () => { throw 'Command read_state not allowed by ACL'; }, 'failed'],
    ['an Error object rather than bare text', () => { throw new Error('conflict'); }, 'failed'],
    ['a rejection without a value', () => { throw undefined; }, 'failed'],
  ];
  for (const [name, settle, expected] of cases) {
    it(`${name} → ${expected}`, async () => {
      const reply = await callStateCommand('read_state', {}, { invoke: async () => settle(), now: () => NOW });
      assert.equal(reply.ok ? 'ok' : reply.reason, expected);
    });
  }

  it('answers the reply as received', async () => {
    const received = { revision: 'r', data: valid };
    const reply = await callStateCommand('read_state', {}, { invoke: async () => received, now: () => NOW });
    assert.equal(reply.value, received);
  });

  it("goes through the page's bridge by default, which outside the program refuses", async () => {
    assert.deepEqual(await createStateRepository().read(), { ok: false, reason: 'failed' });
  });
});

describe('SettingsStore: saving', () => {
  it('starts fresh: "empty" read, first commit names "empty", then saved under the new revision', async () => {
    const backend = new FakeStateBackend({ now: () => NOW });
    const { store } = storeOn(backend);
    const seen = watch(store);
    await store.load();
    assert.deepEqual([store.saving, store.revision, store.message], ['session-only', 'empty', '']);
    assert.deepEqual(store.preferences, defaultPreferences());

    assert.equal(await store.update(darkTheme), true);
    const [commit] = commits(backend);
    assert.equal(commit.args.expected, 'empty');
    assert.deepEqual(commit.args.data, { schemaVersion: 1, preferences: darkTheme(defaultPreferences()), sessions: [] });
    assert.equal(store.saving, 'saved');
    assert.match(store.revision, UUID_V4);
    assert.equal(store.revision, backend.row.revision);
    // Every change is announced at once: the load, the edit, the commit going out, its answer.
    assert.deepEqual(seen, ['session-only', 'session-only', 'saving', 'saved']);
  });

  it('loads a stored document and keeps the edit, not the reply, after a save', async () => {
    const { backend, store, revision } = await loadedStore(document());
    assert.deepEqual([store.saving, store.revision], ['saved', revision]);
    assert.deepEqual(store.preferences, preferences());
    await store.update(twentyFourHours);
    assert.deepEqual(store.preferences, twentyFourHours(preferences()));
  });

  it('queues operations so each commit names the revision the one before left', async () => {
    const { backend, store } = await loadedStore();
    const first = store.update(darkTheme);
    const second = store.update(twentyFourHours);
    assert.deepEqual(await Promise.all([first, second]), [true, true]);
    const [one, two] = commits(backend);
    assert.equal(one.args.expected, 'empty');
    assert.equal(two.args.expected, one.reply.revision);
    assert.equal(store.revision, two.reply.revision);
    assert.deepEqual(backend.row.data.preferences.display, { theme: 'dark', timeFormat: '24-hour' });
  });

  it('keeps going after an operation that failed', async () => {
    const { store } = storeOn(new FakeStateBackend({ now: () => NOW }));
    const broken = store.serial(async () => { throw new Error('broken'); });
    const after = store.serial(async () => 'ran');
    await assert.rejects(broken, /broken/);
    assert.equal(await after, 'ran');
  });

  it('keeps a failed edit and sends the same document and revision on retry', async () => {
    const { backend, store, revision } = await loadedStore(document());
    backend.failNext('commit_state', 'failed');
    assert.equal(await store.update(darkTheme), false);
    assert.deepEqual([store.saving, store.message, store.revision], ['failed', STORE_TEXTS.saveFailed, revision]);
    assert.deepEqual(store.preferences, darkTheme(preferences()));

    assert.equal(await store.retry(), true);
    const [failed, retried] = commits(backend);
    assert.deepEqual(retried.args, failed.args);
    assert.equal(store.saving, 'saved');
    assert.deepEqual(backend.row.data.preferences.display.theme, 'dark');
  });

  const unknownCodes = ['logging-active', 'busy', 'Command commit_state not allowed by ACL'];
  for (const code of unknownCodes) {
    it(`reads the code "${code}" as a failed save`, async () => {
      const { backend, store } = await loadedStore();
      backend.failNext('commit_state', code);
      assert.equal(await store.update(darkTheme), false);
      assert.deepEqual([store.saving, store.message], ['failed', STORE_TEXTS.saveFailed]);
    });
  }

  it('prunes at load without writing anything', async () => {
    const { backend, store } = await loadedStore(document());
    store.prune();
    assert.deepEqual(backend.commandsCalled(), ['read_state']);
    assert.deepEqual(store.sessions, []);
  });
});

describe('SettingsStore: two windows on one back end', () => {
  it('loses the stale edit on conflict, shows the stored settings, and saves the next edit', async () => {
    const { backend, first, second } = await twoWindows();

    assert.equal(await first.update(darkTheme), true);
    assert.equal(await second.update(twentyFourHours), false);
    assert.deepEqual([second.saving, second.message, second.revision], ['saved', STORE_TEXTS.editLost, first.revision]);
    assert.deepEqual(second.preferences, darkTheme(preferences()));
    assert.deepEqual(backend.row.data.preferences.display, { theme: 'dark', timeFormat: '12-hour' });

    assert.equal(await second.update(twentyFourHours), true);
    assert.deepEqual(backend.row.data.preferences.display, { theme: 'dark', timeFormat: '24-hour' });

    first.message = '';
    await first.externalChange();
    assert.deepEqual([first.saving, first.message, first.revision], ['saved', STORE_TEXTS.updatedElsewhere, second.revision]);
    assert.deepEqual(first.preferences, twentyFourHours(darkTheme(preferences())));

    first.message = '';
    await first.externalChange();
    assert.equal(first.message, '', 'an unchanged revision is not news');
  });

  it('pauses saving when the re-read after a conflict fails, until another revision is read', async () => {
    const { backend, first, second } = await twoWindows();
    await first.update(darkTheme);

    backend.failNext('read_state', 'unavailable');
    assert.equal(await second.update(twentyFourHours), false);
    assert.deepEqual([second.saving, second.message], ['protected', STORE_TEXTS.editLost]);

    const sent = backend.calls.length;
    assert.equal(await second.update((p) => ({ ...p, lastKnownTimeZone: 'UTC' })), false);
    assert.equal(backend.calls.length, sent, 'nothing is sent while protected');
    assert.equal(second.preferences.lastKnownTimeZone, 'UTC', 'the edit stays in the page');

    await second.externalChange();
    assert.deepEqual([second.saving, second.message, second.revision], ['saved', STORE_TEXTS.updatedElsewhere, first.revision]);
  });

  it('pauses saving when a later read fails, and stays paused when the same revision comes back', async () => {
    const { backend, store, revision } = await loadedStore(document());
    backend.failNext('read_state', 'failed');
    await store.externalChange();
    assert.deepEqual([store.saving, store.message], ['protected', STORE_TEXTS.storageLost]);
    await store.externalChange();
    assert.deepEqual([store.saving, store.revision], ['protected', revision]);
  });
});

describe('SettingsStore: protected documents and deleting', () => {
  it('protects a stored document that fails the checks, and resets it with "reset-invalid-state"', async () => {
    // The back end's clock has moved back before a stored session.
    let backendNow = NOW;
    const backend = new FakeStateBackend({ now: () => backendNow });
    backend.store(documentWithHistory());
    backendNow = endedSession().startedAtMs - 1;
    const { store, counters } = storeOn(backend);
    await store.load();
    assert.deepEqual([store.saving, store.revision, store.message], ['protected', 'reset-invalid-state', STORE_TEXTS.unreadable]);

    assert.equal(await store.update(darkTheme), false);
    assert.deepEqual(store.preferences, darkTheme(defaultPreferences()));
    assert.deepEqual(backend.commandsCalled(), ['read_state']);

    assert.equal(await store.forget(), true);
    assert.deepEqual([backend.calls.at(-1).command, backend.calls.at(-1).args], ['clear_state', { expected: 'reset-invalid-state' }]);
    assert.deepEqual([store.saving, store.message, store.revision], ['session-only', STORE_TEXTS.deleted, backend.row.revision]);
    assert.deepEqual(store.preferences, defaultPreferences());
    assert.equal(counters.cleared, 1, 'the desktop options are reset with the document');
    assert.equal(await store.update(darkTheme), true);
  });

  it('treats a reply whose data key is missing as bad data', async () => {
    const { store } = storeOn({ invoke: async () => ({ revision: 'r' }) });
    await store.load();
    assert.deepEqual([store.saving, store.revision], ['protected', 'reset-invalid-state']);
  });

  it('sends "unavailable" after a load that failed otherwise, which no stored revision matches', async () => {
    const { backend, store, counters } = await loadedStore(document(), (b) => b.failNext('read_state', 'unavailable'));
    assert.deepEqual([store.saving, store.revision], ['protected', 'unavailable']);

    assert.equal(await store.forget(), false);
    assert.deepEqual(backend.calls.at(-1).args, { expected: 'unavailable' });
    assert.equal(store.message, STORE_TEXTS.deleteConflict);
    assert.equal(counters.cleared, 0);

    await store.externalChange();
    assert.equal(store.saving, 'saved');
    assert.equal(await store.forget(), true);
    assert.equal(store.saving, 'session-only');
  });

  it('protects history written by a build that keeps it, and deletes it on request', async () => {
    const { backend, store, revision } = await loadedStore(documentWithHistory());
    assert.deepEqual([store.saving, store.revision, store.message], ['protected', revision, STORE_TEXTS.foreignHistory]);
    assert.deepEqual([store.preferences, store.sessions], [defaultPreferences(), []]);
    assert.equal(await store.update(darkTheme), false);
    assert.equal(commits(backend).length, 0);
    assert.equal(await store.forget(), true);
    assert.equal(backend.row.data, null);
  });

  it('cannot reset a document the back end accepts but the page refuses', async () => {
    // A session id of 32 digits without hyphens: the back end's id rule takes it, the page's does not.
    const looseBackEnd = (doc) => JSON.stringify(doc).includes(IDS.first.replaceAll('-', ''));
    const backend = new FakeStateBackend({ now: () => NOW, validate: looseBackEnd });
    const stored = edited(documentWithHistory(), (d) => { d.sessions = [endedSession({ id: IDS.first.replaceAll('-', '') })]; });
    backend.store(stored);
    const { store } = storeOn(backend);
    await store.load();
    assert.deepEqual([store.saving, store.revision], ['protected', 'reset-invalid-state']);
    assert.equal(await store.forget(), false);
    assert.equal(store.message, STORE_TEXTS.deleteConflict);
  });

  it('keeps everything when the private log blocks deleting', async () => {
    const { store, counters, revision } = await loadedStore(document(), (b) => { b.loggingActive = true; });
    assert.equal(await store.forget(), false);
    assert.deepEqual([store.saving, store.revision, store.message], ['saved', revision, STORE_TEXTS.deleteFailed]);
    assert.deepEqual(store.preferences, preferences());
    assert.equal(counters.cleared, 0);
  });

  it('reports a stale deletion as a change in another window', async () => {
    const { backend, store } = await loadedStore(document());
    backend.store(document());
    assert.equal(await store.forget(), false);
    assert.equal(store.message, STORE_TEXTS.deleteConflict);
  });
});

describe('SettingsStore: backups', () => {
  const exportedAt = Date.parse('2024-06-15T11:30:00Z');

  it('exports the four settings with the keys in file order', async () => {
    const backend = new FakeStateBackend({ now: () => NOW });
    backend.store(document());
    const { store } = storeOn(backend, { now: () => exportedAt });
    await store.load();
    const backup = store.export();
    assert.deepEqual(Object.keys(backup), ['format', 'schemaVersion', 'createdAtMs', 'settings', 'kind']);
    assert.deepEqual(Object.keys(backup.settings), ['schedule', 'lastKnownTimeZone', 'display', 'sound']);
    // The back end stored the keys sorted; the file follows the schema's order regardless.
    assert.deepEqual(Object.keys(backup.settings.schedule), ['schemaVersion', 'eatingStart', 'eatingEnd', 'timeZonePolicy', 'enabled']);
    assert.equal(backup.createdAtMs, exportedAt);
    assert.deepEqual(backup, settingsBackup({ createdAtMs: exportedAt }));
    assert.deepEqual(store.previewImport(JSON.stringify(backup, null, 2)), { ok: true, value: backup });
  });

  it('refuses to export settings its schema refuses', () => {
    const { store } = storeOn(new FakeStateBackend());
    store.preferences = { ...store.preferences, display: { timeFormat: 'metric', theme: 'system' } };
    assert.throws(() => store.export(), { name: 'ZodError' });
  });

  it('restores the four settings of a "settings" backup and keeps storage and schemaVersion', async () => {
    const { backend, store } = await loadedStore(document({ preferences: defaultPreferences() }));
    assert.equal(await store.restore(settingsBackup()), true);
    assert.deepEqual(store.preferences, preferences());
    assert.deepEqual(Object.keys(store.preferences), ['schemaVersion', 'schedule', 'lastKnownTimeZone', 'display', 'sound', 'storage']);
    assert.equal(store.saving, 'saved');
    assert.deepEqual(commits(backend)[0].args.data.preferences, preferences());
  });

  const refused = [
    ['a "settings-and-history" backup', historyBackup()],
    ['a backup from the future', settingsBackup({ createdAtMs: NOW + 1 })],
    ['a backup with an unknown key', settingsBackup({ note: 'x' })],
    ['a value with no JSON text', { toJSON() { throw new Error('no'); } }],
  ];
  for (const [name, backup] of refused) {
    it(`does not restore ${name}, and changes nothing`, async () => {
      const { backend, store } = await loadedStore(document({ preferences: defaultPreferences() }));
      const seen = watch(store);
      assert.equal(await store.restore(backup), false);
      assert.deepEqual(store.preferences, defaultPreferences());
      assert.deepEqual([commits(backend).length, seen.length], [0, 0]);
    });
  }

  it('puts the previous settings back when saving the restored ones fails', async () => {
    const { backend, store } = await loadedStore(document({ preferences: defaultPreferences() }));
    backend.failNext('commit_state', 'failed');
    assert.equal(await store.restore(settingsBackup()), false);
    assert.deepEqual([store.saving, store.preferences], ['failed', defaultPreferences()]);
  });

  it('keeps restored settings unsaved in the page while saving is paused', async () => {
    const { backend, store } = await loadedStore(undefined, (b) => b.failNext('read_state', 'unavailable'));
    assert.equal(await store.restore(settingsBackup()), false);
    assert.deepEqual([store.saving, store.preferences], ['protected', preferences()]);
    assert.equal(commits(backend).length, 0);
  });

  it('previews a file without changing anything', async () => {
    const { store } = storeOn(new FakeStateBackend({ now: () => NOW }));
    const seen = watch(store);
    assert.deepEqual(store.previewImport('[]'), { ok: false, reason: 'invalid-format' });
    assert.deepEqual(store.previewImport(JSON.stringify(settingsBackup({ schemaVersion: 2 }))), { ok: false, reason: 'unsupported-version' });
    assert.deepEqual([seen, store.preferences], [[], defaultPreferences()]);
  });
});

describe('SettingsStore: the lifecycle of a notice', () => {
  // [notice, how it comes about, whether a later successful save withdraws it]
  const cases = [
    [STORE_TEXTS.saveFailed, async ({ backend, store }) => {
      backend.failNext('commit_state', 'failed');
      await store.update(darkTheme);
    }, true],
    [STORE_TEXTS.editLost, async ({ backend, store }) => {
      backend.store(document());
      await store.update(darkTheme);
    }, true],
    [STORE_TEXTS.updatedElsewhere, async ({ backend, store }) => {
      backend.store(document());
      await store.externalChange();
    }, false],
    [STORE_TEXTS.deleteFailed, async ({ backend, store }) => {
      backend.loggingActive = true;
      await store.forget();
      backend.loggingActive = false;
    }, false],
  ];
  for (const [notice, bringAbout, withdrawn] of cases) {
    it(`"${notice}" is counted once and ${withdrawn ? 'withdrawn' : 'kept'} by the next successful save`, async () => {
      const loaded = await loadedStore(document());
      await bringAbout(loaded);
      const { store } = loaded;
      assert.equal(store.message, notice);
      const counted = store.notices;
      assert.equal(await store.update(twentyFourHours), true);
      assert.equal(store.message, withdrawn ? '' : notice);
      assert.equal(store.notices, withdrawn ? counted + 1 : counted);
      assert.equal(await store.update(darkTheme), true);
      assert.equal(store.notices, withdrawn ? counted + 1 : counted, 'nothing more to withdraw');
    });
  }
});
