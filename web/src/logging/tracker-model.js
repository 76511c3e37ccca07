// The page's view of the private log for the whole life of the page. It
// learns the vault's state only from replies, checks every reply before it
// adopts one, and hides the records (invalidates) on any doubt. `busy` keeps
// requests from overlapping; `generation` drops every reply that arrives
// after an invalidation, so a lock always wins over a request in flight.
import { readReply, storableDocument, storableRecords, withinRecordLimits } from './log-records.js';
import { isAcceptablePassphrase } from './passphrase.js';
import { FORGET_CONFIRMATION, MESSAGES, trackerErrorText } from './tracker-texts.js';

// The ops whose accepted reply is "unlocked"; every other op answers "off" or "locked".
const UNLOCKED_OPS = new Set(['enroll', 'unlock', 'save', 'change-secret', 'export', 'preview-restore', 'restore']);
// Failures after which the user can correct the input and retry: the records stay.
const RETRYABLE = new Set(['failed', 'invalid-data']);

/**
 * @typedef {import('../types.js').TrackerSnapshot} TrackerSnapshot
 * @typedef {import('../types.js').UnlockedSnapshot} Unlocked the value, once `#unlocked` said so
 * @typedef {{op: string} & Record<string, unknown>} TrackerRequest
 */

/**
 * @template T
 * @param {T} value
 * @returns {T}
 */
function deepFreeze(value) {
  if (value !== null && typeof value === 'object') {
    for (const member of Object.values(value)) deepFreeze(member);
    Object.freeze(value);
  }
  return value;
}

export class TrackerModel extends EventTarget {
  /**
   * @param {import('../types.js').TrackerPort} port
   * @param {() => number} [now]
   */
  constructor(port, now = Date.now) {
    super();
    this.port = port;
    this.now = now;
    this.value = null;
    this.generation = 0;
    this.busy = false;
    this.message = '';
    /**
     * The code of the last failed request, or null after an accepted reply.
     * @type {string | null}
     */
    this.lastError = null;
    /** @type {string | null} */
    this.backupFile = null;
    /** @type {string | null} */
    this.encryptedExport = null;
  }

  // The value is the model's own: every accepted reply has been read into new
  // objects. It is frozen once as it is set, so the dialog can draw from it on
  // every change with no copy (a copy of the largest log costs about as much as
  // the drawing) and no reader can change it.
  /** @type {TrackerSnapshot | null} */
  #value = null;

  /** The last accepted reply without its `backup`; null until one is accepted. Replaced, never changed in place. */
  get value() {
    return this.#value;
  }

  /** @param {TrackerSnapshot | null} value */
  set value(value) {
    this.#value = value === null ? null : deepFreeze(value);
  }

  get state() {
    return this.value?.state ?? 'unavailable';
  }

  /** The value, frozen, for readers outside the model; null until a reply is accepted. */
  snapshot() {
    return this.#value;
  }

  get filesAvailable() {
    return typeof this.port.readBackup === 'function' && typeof this.port.saveBackup === 'function';
  }

  get migrationAvailable() {
    return typeof this.port.convertLegacy === 'function';
  }

  get #unlocked() {
    return this.value?.state === 'unlocked';
  }

  #changed() {
    this.dispatchEvent(new Event('change'));
  }

  /** @param {string} message */
  #refuse(message) {
    this.message = message;
    this.#changed();
    return false;
  }

  /**
   * Hides the records and drops every reply still on its way.
   * @param {string} text
   */
  invalidate(text) {
    this.encryptedExport = null;
    this.generation += 1;
    if (this.value !== null) {
      this.value = {
        state: this.value.state === 'off' ? 'off' : 'locked',
        revision: this.value.revision,
        records: null,
        lease: null,
      };
    }
    this.busy = false;
    this.message = text;
    this.#changed();
  }

  refresh() {
    this.invalidate('');
    return this.#run({ op: 'lock' }, '');
  }

  lock() {
    this.invalidate('');
    return this.#run({ op: 'lock' }, MESSAGES.locked);
  }

  /**
   * @param {string} secret
   * @param {unknown} consent
   */
  enroll(secret, consent) {
    if (this.value === null || !isAcceptablePassphrase(secret) || consent !== true) {
      return Promise.resolve(this.#refuse(MESSAGES.enrollRefused));
    }
    return this.#run({ op: 'enroll', expected: this.value.revision, secret, consent }, MESSAGES.enrolled);
  }

  /** @param {string} secret */
  unlock(secret) {
    if (this.value === null) return Promise.resolve(false);
    return this.#run({ op: 'unlock', expected: this.value.revision, secret }, MESSAGES.unlocked);
  }

  /** @param {import('../types.js').DailyLog} log */
  putDay(log) {
    if (!this.#unlocked) return Promise.resolve(false);
    const records = structuredClone(/** @type {Unlocked} */ (this.value).records);
    if (records.dailyLogs.some((other) => other.date === log.date && other.id !== log.id)) {
      return Promise.resolve(this.#refuse(MESSAGES.dateTaken));
    }
    const index = records.dailyLogs.findIndex((other) => other.id === log.id);
    if (index === -1) records.dailyLogs.push(structuredClone(log));
    else records.dailyLogs[index] = structuredClone(log);
    return this.saveRecords(records, MESSAGES.daySaved);
  }

  /** @param {string} id */
  deleteDay(id) {
    if (!this.#unlocked) return Promise.resolve(false);
    const records = structuredClone(/** @type {Unlocked} */ (this.value).records);
    records.dailyLogs = records.dailyLogs.filter((log) => log.id !== id);
    return this.saveRecords(records, MESSAGES.dayDeleted);
  }

  /**
   * @param {import('../types.js').LogDocument} records
   * @param {string} message
   */
  saveRecords(records, message) {
    if (!this.#unlocked) return Promise.resolve(false);
    // A full log is refused for its own reason: its dates may be fine.
    if (!withinRecordLimits(records)) {
      return Promise.resolve(this.#refuse(MESSAGES.logFull));
    }
    const storable = storableRecords(records, this.now());
    if (storable === null) return Promise.resolve(this.#refuse(MESSAGES.notStorable));
    const { revision: expected, lease } = /** @type {Unlocked} */ (this.value);
    return this.#run({ op: 'save', expected, lease, records: storable }, message);
  }

  deleteLogs() {
    if (!this.#unlocked) return Promise.resolve(false);
    const { revision: expected, lease } = /** @type {Unlocked} */ (this.value);
    return this.#run({ op: 'delete', expected, lease }, MESSAGES.logsDeleted);
  }

  /**
   * @param {string} old
   * @param {string} secret
   */
  changeSecret(old, secret) {
    if (!this.#unlocked || !isAcceptablePassphrase(secret)) return Promise.resolve(false);
    const { revision: expected, lease } = /** @type {Unlocked} */ (this.value);
    return this.#run({ op: 'change-secret', expected, lease, old, secret }, MESSAGES.secretChanged);
  }

  /** @param {string} confirmation */
  forget(confirmation) {
    if (this.value === null || confirmation !== FORGET_CONFIRMATION) return Promise.resolve(false);
    return this.#run({ op: 'forget', expected: this.value.revision, confirmation }, MESSAGES.forgotten);
  }

  /** @param {string} secret */
  previewRestore(secret) {
    if (!this.#unlocked || this.backupFile === null) return Promise.resolve(false);
    const { revision: expected, lease } = /** @type {Unlocked} */ (this.value);
    return this.#run({ op: 'preview-restore', expected, lease, secret, backup: this.backupFile }, MESSAGES.previewed);
  }

  async restore() {
    if (!this.#unlocked || !/** @type {Unlocked} */ (this.value).preview) return false;
    const { revision: expected, lease, preview: { token } } = /** @type {Unlocked & {preview: import('../types.js').RestorePreview}} */ (this.value);
    if (!(await this.#run({ op: 'restore', expected, lease, token }, MESSAGES.restored))) return false;
    // The preview is used up: it cannot be applied twice.
    this.backupFile = null;
    this.#changed();
    return true;
  }

  /**
   * Exports under `secret`, then hands the archive to the save dialog at once (the back end takes it only briefly).
   * @param {string} secret
   */
  async exportBackup(secret) {
    if (!this.#unlocked || typeof this.port.saveBackup !== 'function') return false;
    const { revision: expected, lease } = /** @type {Unlocked} */ (this.value);
    if (!(await this.#run({ op: 'export', expected, lease, secret }, MESSAGES.exported))) return false;
    const archive = this.encryptedExport;
    this.encryptedExport = null;
    if (archive === null) return false;
    let saved = false;
    try {
      saved = await this.port.saveBackup(archive);
      this.message = saved ? MESSAGES.backupSaved : MESSAGES.backupCanceled;
    } catch {
      this.message = MESSAGES.backupNotSaved;
    }
    this.#changed();
    return saved;
  }

  async chooseBackup() {
    if (typeof this.port.readBackup !== 'function') return;
    try {
      this.backupFile = await this.port.readBackup();
      if (this.backupFile === null) this.message = MESSAGES.noBackupChosen;
      else this.message = this.#unlocked ? MESSAGES.backupChosenUnlocked : MESSAGES.backupChosen;
    } catch {
      this.backupFile = null;
      this.message = MESSAGES.backupUnreadable;
    }
    this.#changed();
  }

  /** @param {string} secret */
  async convertLegacy(secret) {
    if (typeof this.port.convertLegacy !== 'function' || !isAcceptablePassphrase(secret)) return;
    try {
      this.backupFile = await this.port.convertLegacy(secret);
      this.message = this.backupFile === null ? MESSAGES.legacyCanceled : MESSAGES.legacyImported;
    } catch {
      this.backupFile = null;
      this.message = MESSAGES.legacyFailed;
    }
    this.#changed();
  }

  /** Ends the status sentence of the last outcome, when the dialog starts another action of its own. */
  clearMessage() {
    this.message = '';
  }

  clearBackup() {
    this.backupFile = null;
    if (this.#unlocked) {
      const { preview, ...rest } = /** @type {Unlocked} */ (this.value);
      this.value = rest;
    }
    this.#changed();
  }

  /**
   * The reply, when it is one this op may get; else null.
   * @param {string} op
   * @param {unknown} reply
   */
  #acceptable(op, reply) {
    const parsed = readReply(reply);
    if (parsed === null) return null;
    const unlocked = parsed.state === 'unlocked';
    if (unlocked) {
      // The reply's rules have read the records already.
      // Null only for a moment: the next line refuses the reply then.
      parsed.records = /** @type {import('../types.js').LogDocument} */ (storableDocument(parsed.records, this.now()));
      if (parsed.records === null) return null;
    }
    if (unlocked !== UNLOCKED_OPS.has(op)) return null;
    if ((op === 'delete' || op === 'forget') && parsed.state !== 'off') return null;
    if (unlocked && (('backup' in parsed) !== (op === 'export') || ('preview' in parsed) !== (op === 'preview-restore'))) {
      return null;
    }
    return parsed;
  }

  /**
   * @param {TrackerRequest} request
   * @param {string} successMessage
   */
  async #run(request, successMessage) {
    if (this.busy) return false;
    const generation = this.generation;
    this.busy = true;
    this.message = '';
    this.#changed();

    /** @type {string | null} */
    let code = null;
    /** @type {unknown} */
    let reply;
    try {
      reply = await this.port.request(request);
    } catch (reason) {
      code = typeof reason === 'string' ? reason : 'failed';
    }
    if (this.generation !== generation) return false;

    const accepted = code === null ? this.#acceptable(request.op, reply) : null;
    if (accepted !== null) {
      this.encryptedExport = null;
      // Only an unlocked reply carries an archive (to an export); the value keeps none.
      if (accepted.state === 'unlocked') {
        this.encryptedExport = accepted.backup ?? null;
        delete accepted.backup;
      }
      this.value = accepted;
      this.message = successMessage;
      this.lastError = null;
    } else {
      code ??= 'invalid-response';
      this.lastError = code;
      if (request.op === 'delete' || !RETRYABLE.has(code)) await this.#lockAfterFailure(trackerErrorText(code, request.op));
      else this.message = trackerErrorText(code, request.op);
    }
    if (this.generation === generation) {
      this.busy = false;
      this.#changed();
    }
    return accepted !== null;
  }

  /**
   * Hides the records, then asks the back end to lock and adopts the state it reports.
   * @param {string} text
   */
  async #lockAfterFailure(text) {
    this.invalidate(text);
    const generation = this.generation;
    this.busy = true;
    this.#changed();
    try {
      const reply = readReply(await this.port.request({ op: 'lock' }));
      if (this.generation === generation && reply !== null && reply.state !== 'unlocked') {
        this.value = reply;
        this.#changed();
      }
    } catch {
      // The records are hidden already; the state stays as the invalidation left it.
    }
    if (this.generation === generation) {
      this.busy = false;
      this.#changed();
    }
  }
}
