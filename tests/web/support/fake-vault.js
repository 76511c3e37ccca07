// The private log's back end as the page meets it: `logging_request` with the
// real wire form (one strict JSON object per op, the error texts, the reply
// members and their order), revision, lease and pending preview and export
// as the request service keeps them, and the two archive file commands.
// Passphrases are compared as text and an "archive" is base64 of a marked
// JSON text: enough for the page, which never looks inside either.
//
// The function is self-contained: the browser tests install it into the page
// from its source text (fake-backend.js), the node tests call it directly.

/**
 * @param {object} [setup]
 * @param {{secret: string, records: object} | null} [setup.log] the stored log, none when null
 * @returns {object} the vault; see the members below
 */
export function createFakeVault({ log = null } = {}) {
  const CONFIRMATION = 'ZGBQXY HLIYT PVUN';
  const MEMBERS = {
    status: {},
    enroll: { expected: 'string', secret: 'string', consent: 'boolean' },
    unlock: { expected: 'string', secret: 'string' },
    save: { expected: 'string', lease: 'string', records: 'any' },
    delete: { expected: 'string', lease: 'string' },
    lock: {},
    touch: { lease: 'string' },
    'change-secret': { expected: 'string', lease: 'string', old: 'string', secret: 'string' },
    forget: { expected: 'string', confirmation: 'string' },
    export: { expected: 'string', lease: 'string', secret: 'string' },
    'preview-restore': { expected: 'string', lease: 'string', secret: 'string', backup: 'string' },
    restore: { expected: 'string', lease: 'string', token: 'string' },
  };
  const ARCHIVE_MARK = 'ORVNLOG-FAKE:';
  let counter = 0;
  const uuid = () => `${(0x10000000 + ++counter).toString(16)}-0000-4000-8000-${String(counter).padStart(12, '0')}`;

  const vault = {
    revision: uuid(),
    log: log === null ? null : structuredClone(log),
    session: false,
    lease: null,
    preview: null,
    pendingExport: null,
    // What the page sent, in order, with the op's members (passphrases included).
    requests: [],
    // Tests: the archive the next "logging_read_backup" answers (null: the user cancels),
    // what "logging_save_backup" answers when the export matches (false: canceled),
    // the files it wrote, and the error texts the next request of an op gets.
    fileToRead: null,
    saveAnswer: true,
    savedFiles: [],
    failures: new Map(),
    holds: new Map(),
    // Changes a reply before the page gets it: (op, reply) => reply.
    tamper: null,
  };

  const fail = (code) => {
    throw code;
  };
  const statusReply = () => ({ state: vault.log === null ? 'off' : 'locked', revision: vault.revision, records: null, lease: null });
  const unlockedReply = (newLease) => {
    if (newLease) vault.lease = uuid();
    return { state: 'unlocked', revision: vault.revision, records: structuredClone(vault.log.records), lease: vault.lease };
  };
  const checkLease = (request) => {
    if (vault.lease === null || request.lease !== vault.lease) fail('locked');
  };
  const checkExpected = (request) => {
    if (request.expected !== vault.revision) fail('conflict');
  };
  const acceptable = (secret) => [...secret].length >= 12 && new TextEncoder().encode(secret).length <= 1024 && secret.trim() !== '';
  const checkDocument = (records) => {
    const lists = ['dailySessions', 'fastingSessions', 'entries', 'dailyLogs'];
    const keys = records !== null && typeof records === 'object' ? Object.keys(records).sort() : [];
    if (keys.join() !== ['schemaVersion', ...lists].sort().join() || records.schemaVersion !== 3
      || !lists.every((list) => Array.isArray(records[list]))) fail('invalid-data');
  };
  const endSession = () => {
    vault.lease = null;
    vault.session = false;
  };
  const encodeArchive = (content) => btoa(String.fromCharCode(...new TextEncoder().encode(ARCHIVE_MARK + JSON.stringify(content))));
  const decodeArchive = (text) => {
    try {
      const decoded = new TextDecoder().decode(Uint8Array.from(atob(text), (char) => char.charCodeAt(0)));
      if (decoded.startsWith(ARCHIVE_MARK)) return JSON.parse(decoded.slice(ARCHIVE_MARK.length));
    } catch {
      // Not an archive of this fake.
    }
    return fail('invalid-data');
  };
  const count = (records) => records.dailySessions.length + records.fastingSessions.length + records.entries.length + records.dailyLogs.length;

  const OPS = {
    status: () => statusReply(),
    enroll(request) {
      vault.preview = null;
      vault.pendingExport = null;
      if (!request.consent) fail('denied');
      endSession();
      if (!acceptable(request.secret)) fail('invalid-data');
      checkExpected(request);
      if (vault.log !== null) fail('conflict');
      vault.revision = uuid();
      vault.log = { secret: request.secret, records: { schemaVersion: 3, dailyLogs: [], dailySessions: [], fastingSessions: [], entries: [] } };
      vault.session = true;
      return unlockedReply(true);
    },
    unlock(request) {
      vault.preview = null;
      endSession();
      checkExpected(request);
      if (vault.log === null) fail('locked');
      if (!acceptable(request.secret)) fail('invalid-data');
      if (request.secret !== vault.log.secret) fail('authentication');
      vault.revision = uuid();
      vault.session = true;
      return unlockedReply(true);
    },
    save(request) {
      vault.preview = null;
      checkLease(request);
      checkDocument(request.records);
      if (!vault.session || vault.log === null) fail('locked');
      checkExpected(request);
      vault.revision = uuid();
      vault.log.records = structuredClone(request.records);
      return unlockedReply(false);
    },
    delete(request) {
      vault.preview = null;
      vault.pendingExport = null;
      checkLease(request);
      endSession();
      checkExpected(request);
      vault.revision = uuid();
      vault.log = null;
      return statusReply();
    },
    lock() {
      vault.preview = null;
      endSession();
      return statusReply();
    },
    touch(request) {
      checkLease(request);
      return statusReply();
    },
    'change-secret'(request) {
      checkLease(request);
      vault.preview = null;
      if (!vault.session) fail('locked');
      if (!acceptable(request.secret)) fail('invalid-data');
      checkExpected(request);
      if (request.old !== vault.log.secret) fail('authentication');
      vault.revision = uuid();
      vault.log.secret = request.secret;
      return unlockedReply(true);
    },
    forget(request) {
      vault.preview = null;
      vault.lease = null;
      vault.pendingExport = null;
      if (request.confirmation !== CONFIRMATION) fail('denied');
      vault.session = false;
      checkExpected(request);
      vault.revision = uuid();
      vault.log = null;
      return statusReply();
    },
    export(request) {
      checkLease(request);
      if (!vault.session) fail('locked');
      checkExpected(request);
      if (!acceptable(request.secret)) fail('invalid-data');
      vault.pendingExport = encodeArchive({ secret: request.secret, records: vault.log.records });
      return { ...unlockedReply(false), backup: vault.pendingExport };
    },
    'preview-restore'(request) {
      checkLease(request);
      vault.preview = null;
      if (!vault.session) fail('locked');
      checkExpected(request);
      const archive = decodeArchive(request.backup);
      if (archive.secret !== request.secret) fail('authentication');
      vault.preview = { token: uuid(), revision: request.expected, records: archive.records };
      const { records } = archive;
      const preview = {
        token: vault.preview.token,
        sessions: records.dailySessions.length + records.fastingSessions.length,
        entries: records.entries.length + records.dailyLogs.length,
        expired: 0,
        active: [...records.dailySessions, ...records.fastingSessions].some((session) => session.status === 'recording'),
      };
      return { ...unlockedReply(false), preview };
    },
    restore(request) {
      checkLease(request);
      const preview = vault.preview;
      vault.preview = null;
      if (preview === null || preview.token !== request.token || preview.revision !== request.expected) fail('conflict');
      if (!vault.session) fail('locked');
      checkExpected(request);
      vault.revision = uuid();
      vault.log.records = structuredClone(preview.records);
      return unlockedReply(true);
    },
  };

  /** Decodes a request text as the command does; anything off is "invalid-data". */
  function decode(text) {
    let request;
    try {
      request = JSON.parse(text);
    } catch {
      return fail('invalid-data');
    }
    if (request === null || typeof request !== 'object' || Array.isArray(request) || !Object.hasOwn(MEMBERS, request.op)) {
      return fail('invalid-data');
    }
    const members = MEMBERS[request.op];
    const given = Object.keys(request).filter((key) => key !== 'op');
    const typed = (key) => members[key] === 'any' || typeof request[key] === members[key];
    if (given.length !== Object.keys(members).length || !given.every((key) => Object.hasOwn(members, key) && typed(key))) {
      return fail('invalid-data');
    }
    return request;
  }

  /** The command `logging_request`: the reply, or a rejection with the error text. */
  vault.request = async (text) => {
    if (typeof text !== 'string') fail('invalid-data');
    const request = decode(text);
    vault.requests.push(request);
    const hold = vault.holds.get(request.op);
    if (hold) {
      vault.holds.delete(request.op);
      await hold;
    }
    const failure = vault.failures.get(request.op);
    if (failure !== undefined) {
      vault.failures.delete(request.op);
      fail(failure);
    }
    const reply = OPS[request.op](request);
    return vault.tamper ? vault.tamper(request.op, reply) : reply;
  };

  /** The next request of `op` fails with `code`. */
  vault.failNext = (op, code) => vault.failures.set(op, code);

  /** The next request of `op` waits until the answered function is called. */
  vault.holdNext = (op) => {
    let release;
    vault.holds.set(op, new Promise((resolve) => { release = resolve; }));
    return () => release();
  };

  vault.ops = () => vault.requests.map((request) => request.op);

  /** An archive text of these records under this passphrase, as "export" makes it. */
  vault.archive = (secret, records) => encodeArchive({ secret, records });

  /** Locks as the back end does on sleep or a session lock; the caller emits "logging-invalidated". */
  vault.lockFromOutside = () => OPS.lock();

  /** `logging_save_backup`: only the pending export's exact text, once. */
  vault.saveBackup = async (contents) => {
    const pending = vault.pendingExport;
    vault.pendingExport = null;
    if (typeof contents !== 'string' || pending === null || contents !== pending) fail('denied');
    if (vault.saveAnswer) vault.savedFiles.push(contents);
    return vault.saveAnswer;
  };

  /** `logging_read_backup`. */
  vault.readBackup = async () => vault.fileToRead;

  /** Answers a file command or a request; undefined for any other command. */
  vault.answer = (command, args) => {
    switch (command) {
      case 'logging_request': return vault.request(args.request);
      case 'logging_save_backup': return vault.saveBackup(args.contents);
      case 'logging_read_backup': return vault.readBackup();
      default: return undefined;
    }
  };
  return vault;
}
