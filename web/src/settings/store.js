// The page's single owner of the settings document: it holds the preferences
// and the stored revision, saves every change under the back end's revision
// protocol, and builds and restores settings backups.
import { SettingsBackup, defaultPreferences, parseSettingsBackup } from '../schemas/index.js';
import { pruneSessions } from './prune-sessions.js';

/** Revision after a load that failed for any reason but bad data; it is never stored. */
const UNREADABLE = 'unavailable';
/** Revision the back end accepts for clearing a stored document that no longer validates. */
const RESET_INVALID = 'reset-invalid-state';

export const MESSAGES = Object.freeze({
  foreignHistory: 'History from another version is saved here. Open that version to back it up or delete it before saving in this app.',
  unreadable: 'Cannot read saved data. The clock still works for this visit. Existing data is unchanged.',
  updatedElsewhere: 'Settings updated from another window.',
  storageLost: 'Storage changed or became unavailable. Saving is paused; reload to retry.',
  editLost: 'Another window changed your settings. Your last edit was not saved. Review and try again.',
  saveFailed: 'Could not save. Previous settings are kept. Retry or save a backup.',
  deleted: 'App data deleted. Exported files and device backups are kept.',
  deleteConflict: 'Data changed in another window. Reload before deleting.',
  deleteFailed: 'Deletion failed. Saved data may remain. Retry after storage becomes available.',
});

/** Notices that a later successful write makes untrue. */
/** @type {Set<string>} */
const WRITE_FAILURES = new Set([MESSAGES.saveFailed, MESSAGES.editLost]);

/**
 * Saving states: "session-only" (nothing stored yet), "saving", "saved",
 * "failed" (the last commit failed; the edit stays in the page) and
 * "protected" (every write is refused until a later read adopts another
 * revision or the data are deleted). Views learn of every change through the
 * "change" event, which fires synchronously inside the operations.
 */
export class SettingsStore extends EventTarget {
  /**
   * @param {ReturnType<typeof import('./state-commands.js').createStateRepository>} repository
   * @param {{now?: () => number}} [options] the page's clock
   */
  constructor(repository, { now = Date.now } = {}) {
    super();
    this.repository = repository;
    this.now = now;
    /** Session history lives in the private log in this build. */
    this.historyAvailable = false;
    this.preferences = defaultPreferences();
    /** @type {Array<import('../types.js').Session>} */
    this.sessions = [];
    this.saving = 'session-only';
    /** @type {string} */
    this.message = '';
    /** Counts the notices set so far (a repeated text too), so the shell shows each one once. */
    this.notices = 0;
    this.revision = 'empty';
    this.queue = Promise.resolve();
    /**
     * Empty while the preferences are the stored ones (or nothing is stored);
     * otherwise they are defaults standing in for a document the store could
     * not take, and this says why. A backup of them would hold nothing of the
     * person's, so none is made.
     */
    this.standIn = '';
  }

  changed() {
    this.dispatchEvent(new Event('change'));
  }

  /**
   * Sets the notice for the user; an empty text withdraws the last one.
   * @param {string} text
   */
  notify(text) {
    this.message = text;
    this.notices += 1;
  }

  /**
   * Runs after every operation queued before it has settled; a failure does not stop the queue.
   * @template T
   * @param {() => T | Promise<T>} operation
   * @returns {Promise<T>}
   */
  serial(operation) {
    const result = this.queue.then(() => operation());
    this.queue = result.then(() => {}, () => {});
    return result;
  }

  /** @param {import('../types.js').StateSnapshot} snapshot */
  use(snapshot) {
    this.revision = snapshot.revision;
    const data = snapshot.data;
    if (data?.preferences.storage.historyEnabled === true) {
      // Written by a build that keeps history in the document: saving over it
      // would drop that history, so nothing is saved until it is dealt with.
      this.preferences = defaultPreferences();
      this.sessions = [];
      this.saving = 'protected';
      this.notify(MESSAGES.foreignHistory);
      this.standIn = MESSAGES.foreignHistory;
      return;
    }
    this.standIn = '';
    this.preferences = data ? data.preferences : defaultPreferences();
    this.sessions = data ? data.sessions : [];
    this.saving = data ? 'saved' : 'session-only';
  }

  /** Called once at start-up, before the interface exists. */
  async load() {
    const result = await this.repository.read();
    if (result.ok) {
      this.use(result.value);
    } else {
      this.saving = 'protected';
      this.revision = result.reason === 'invalid-data' ? RESET_INVALID : UNREADABLE;
      this.notify(MESSAGES.unreadable);
      this.standIn = MESSAGES.unreadable;
    }
    this.changed();
    this.prune();
  }

  /** Another window may have saved; the shell asks on every visibility change. */
  externalChange() {
    return this.serial(async () => {
      const result = await this.repository.read();
      if (!result.ok) {
        this.saving = 'protected';
        this.notify(MESSAGES.storageLost);
      } else if (result.value.revision !== this.revision) {
        this.use(result.value);
        this.notify(MESSAGES.updatedElsewhere);
      }
      this.changed();
    });
  }

  /** Commits the page's document; called only from serialised operations. */
  async write() {
    if (this.saving === 'protected') return false;
    this.saving = 'saving';
    this.changed();
    /** @type {import('../types.js').StoredDocument} */
    const document = { schemaVersion: 1, preferences: this.preferences, sessions: this.sessions };
    const result = await this.repository.commit(this.revision, document);
    if (result.ok) {
      // The reply's document equals the page's; only the revision is new.
      this.revision = result.value.revision;
      this.saving = 'saved';
      if (WRITE_FAILURES.has(this.message)) this.notify('');
    } else if (result.reason === 'conflict') {
      const stored = await this.repository.read();
      if (stored.ok) this.use(stored.value);
      else this.saving = 'protected';
      this.notify(MESSAGES.editLost);
    } else {
      this.saving = 'failed';
      this.notify(MESSAGES.saveFailed);
    }
    this.changed();
    return result.ok;
  }

  /**
   * Applies a change to a copy of the preferences and saves; the change stays even if saving fails.
   * @param {(preferences: import('../types.js').Preferences) => import('../types.js').Preferences} change
   */
  update(change) {
    return this.serial(async () => {
      this.preferences = change(structuredClone(this.preferences));
      this.changed();
      return this.write();
    });
  }

  retry() {
    return this.serial(() => this.write());
  }

  /** Deletes the stored document ("Delete and reset"); works in every saving state. */
  forget() {
    return this.serial(async () => {
      const result = await this.repository.clear(this.revision);
      if (!result.ok) {
        this.notify(result.reason === 'conflict' ? MESSAGES.deleteConflict : MESSAGES.deleteFailed);
        this.changed();
        return false;
      }
      this.revision = result.value.revision;
      this.preferences = defaultPreferences();
      this.sessions = [];
      this.saving = 'session-only';
      this.standIn = '';
      this.notify(MESSAGES.deleted);
      this.changed();
      return true;
    });
  }

  /** Drops sessions older than 90 days; the list is always empty in this build, so nothing is written. */
  prune() {
    this.sessions = pruneSessions(this.sessions, this.now());
  }

  /** A settings backup of the current preferences; throws if the schema refuses it. */
  export() {
    const { schedule, lastKnownTimeZone, display, sound } = this.preferences;
    return SettingsBackup.parse({
      format: 'orvane-backup',
      schemaVersion: 1,
      createdAtMs: this.now(),
      settings: { schedule, lastKnownTimeZone, display, sound },
      kind: 'settings',
    });
  }

  /** @param {unknown} text */
  previewImport(text) {
    return parseSettingsBackup(text, this.now());
  }

  /**
   * Restores the four settings of a "settings" backup and saves them.
   * @param {unknown} backup
   */
  restore(backup) {
    return this.serial(async () => {
      const parsed = parseSettingsBackup(jsonText(backup), this.now());
      if (!parsed.ok || parsed.value.kind === 'settings-and-history') return false;
      const kept = { preferences: this.preferences, sessions: this.sessions };
      const { schedule, lastKnownTimeZone, display, sound } = parsed.value.settings;
      const { schemaVersion, storage } = this.preferences;
      this.preferences = { schemaVersion, schedule, lastKnownTimeZone, display, sound, storage };
      const saved = await this.write();
      // In "protected" the restored settings stay unsaved in the page; after a
      // conflict the stored document has already replaced them.
      if (!saved && this.saving === 'failed') {
        this.preferences = kept.preferences;
        this.sessions = kept.sessions;
      }
      this.changed();
      return saved;
    });
  }
}

/**
 * JSON text of a value, or undefined for one that has none (a cycle, a BigInt).
 * @param {unknown} value
 */
function jsonText(value) {
  try {
    return JSON.stringify(value);
  } catch {
    return undefined;
  }
}
