// The tracker model's state machine over the real port and the fake vault,
// which speaks the wire form of `logging_request`: every request and reply
// kind, refusals that send nothing, failed and invalid replies, locks that
// overtake a request, and the file steps beside the requests.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { TrackerModel } from '../../web/src/logging/tracker-model.js';
import { createTrackerPort } from '../../web/src/logging/tracker-port.js';
import { createFakeVault } from './support/fake-vault.js';
import { PASSPHRASE, emptyRecords } from './support/tracker-page.js';

const NOW = Date.UTC(2024, 5, 15, 12, 0, 0);
const UNVERIFIED = 'Could not verify your logs. They are hidden; unlock to try again.';
const LOCKED_TEXT = 'Logs locked; unsaved forms cleared.';
const day = (id, date, change = {}) => ({ id, date, timeZone: 'UTC', weight: { value: 80, unit: 'kg' }, followedPlan: true, ...change });
const ID = (n) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;

/** A model over the fake vault; `commands` lists every command the port sent. */
function tracker({ log = null, files = {} } = {}) {
  const vault = createFakeVault({ log });
  const commands = [];
  const invoke = async (command, args) => {
    commands.push({ command, args: structuredClone(args) });
    if (command in files) return files[command](args);
    const answer = vault.answer(command, args);
    if (answer === undefined) throw `Command ${command} not allowed by ACL`;
    return answer;
  };
  const model = new TrackerModel(createTrackerPort(invoke), () => NOW);
  let changes = 0;
  model.addEventListener('change', () => { changes += 1; });
  return { model, vault, commands, changes: () => changes };
}

async function unlocked(setup = {}) {
  const parts = tracker({ log: { secret: PASSPHRASE, records: emptyRecords() }, ...setup });
  await parts.model.refresh();
  assert.equal(await parts.model.unlock(PASSPHRASE), true);
  return parts;
}

describe('before any reply', () => {
  test('the state is "unavailable", there is no snapshot, and unlock sends nothing', async () => {
    const { model, vault } = tracker();
    assert.equal(model.state, 'unavailable');
    assert.equal(model.snapshot(), null);
    assert.equal(await model.unlock(PASSPHRASE), false);
    assert.equal(await model.forget('ZGBQXY HLIYT PVUN'), false);
    assert.deepEqual(vault.ops(), []);
    assert.equal(model.filesAvailable, true);
    assert.equal(model.migrationAvailable, true);
  });

  test('refresh learns the vault\'s state through a lock request and shows no message', async () => {
    const { model, vault, commands } = tracker({ log: { secret: PASSPHRASE, records: emptyRecords() } });
    assert.equal(await model.refresh(), true);
    assert.deepEqual(commands, [{ command: 'logging_request', args: { request: '{"op":"lock"}' } }]);
    assert.equal(model.state, 'locked');
    assert.equal(model.message, '');
    assert.equal(model.value.revision, vault.revision);
  });

  test('an unusable vault keeps it unavailable with the back end\'s sentence', async () => {
    const { model, vault } = tracker();
    vault.tamper = () => { throw 'unavailable'; };
    assert.equal(await model.refresh(), false);
    assert.equal(model.state, 'unavailable');
    assert.equal(model.message, 'Logs are unavailable. Existing data is unchanged.');
    assert.equal(model.busy, false);
  });
});

describe('requests and their replies', () => {
  test('enroll sends expected, secret and consent and ends unlocked', async () => {
    const { model, vault } = tracker();
    await model.refresh();
    const expected = model.value.revision;
    assert.equal(await model.enroll(PASSPHRASE, true), true);
    assert.deepEqual(vault.requests.at(-1), { op: 'enroll', expected, secret: PASSPHRASE, consent: true });
    assert.equal(model.state, 'unlocked');
    assert.equal(model.message, 'Tracker ready.');
    assert.deepEqual(model.value.records, emptyRecords());
    assert.equal(model.value.lease, vault.lease);
  });

  for (const [why, secret, consent] of [['an 11-character passphrase', 'a'.repeat(11), true], ['no consent', PASSPHRASE, false]]) {
    test(`enroll with ${why} sends nothing`, async () => {
      const { model, vault } = tracker();
      await model.refresh();
      assert.equal(await model.enroll(secret, consent), false);
      assert.deepEqual(vault.ops(), ['lock']);
      assert.equal(model.message, 'Use at least 12 characters and check Enable encrypted local logging.');
    });
  }

  // [operation, what it does on an unlocked model holding one day, op sent, success message, state after]
  const operations = [
    ['putDay', (model) => model.putDay(day(ID(2), '2024-06-14')), 'save', 'Day saved.', 'unlocked'],
    ['deleteDay', (model) => model.deleteDay(ID(1)), 'save', 'Day deleted.', 'unlocked'],
    ['saveRecords', (model) => model.saveRecords(emptyRecords(), 'Saved it.'), 'save', 'Saved it.', 'unlocked'],
    ['deleteLogs', (model) => model.deleteLogs(), 'delete', 'Local logging turned off and logs deleted. Outside copies are unchanged.', 'off'],
    ['changeSecret', (model) => model.changeSecret(PASSPHRASE, 'another good passphrase'), 'change-secret', 'Passphrase changed. Existing backup passphrases are unchanged.', 'unlocked'],
    ['forget', (model) => model.forget('ZGBQXY HLIYT PVUN'), 'forget', 'Local logs deleted and logging turned off. Outside copies are unchanged.', 'off'],
    ['lock', (model) => model.lock(), 'lock', LOCKED_TEXT, 'locked'],
  ];
  for (const [name, run, op, message, state] of operations) {
    test(`${name} sends "${op}" and says "${message}"`, async () => {
      const { model, vault } = await unlocked();
      assert.equal(await model.putDay(day(ID(1), '2024-06-15')), true);
      assert.equal(await run(model), true);
      assert.equal(vault.ops().at(-1), op);
      assert.equal(model.message, message);
      assert.equal(model.state, state);
      assert.equal(model.busy, false);
      if (state === 'unlocked') assert.deepEqual(model.value.records, vault.log.records);
      else assert.equal(model.value.records, null);
    });
  }

  test('putDay replaces the day of the same id, and saves the rest of the records unchanged', async () => {
    const { model, vault } = await unlocked();
    await model.putDay(day(ID(1), '2024-06-15'));
    await model.putDay(day(ID(2), '2024-06-14'));
    assert.equal(await model.putDay(day(ID(1), '2024-06-15', { weight: null })), true);
    assert.deepEqual(vault.log.records.dailyLogs, [day(ID(1), '2024-06-15', { weight: null }), day(ID(2), '2024-06-14')]);
  });

  test('putDay refuses a date another day holds, and sends nothing', async () => {
    const { model, vault } = await unlocked();
    await model.putDay(day(ID(1), '2024-06-15'));
    const sent = vault.requests.length;
    assert.equal(await model.putDay(day(ID(2), '2024-06-15')), false);
    assert.equal(vault.requests.length, sent);
    assert.equal(model.message, 'That date already has an entry. Edit that day instead.');
  });

  test('saveRecords refuses records from after now, and sends nothing', async () => {
    const { model, vault } = await unlocked();
    const sent = vault.requests.length;
    assert.equal(await model.putDay(day(ID(1), '2024-06-16')), false);
    assert.equal(vault.requests.length, sent);
    assert.equal(model.message, 'Check your dates: no future times or overlapping sessions. The end must follow the start. Linked entries must fall within the session.');
    assert.deepEqual(model.value.records, emptyRecords());
  });

  test('each write names the revision and lease of the last reply', async () => {
    const { model, vault } = await unlocked();
    const { revision, lease } = model.value;
    await model.putDay(day(ID(1), '2024-06-15'));
    assert.deepEqual(vault.requests.at(-1), { op: 'save', expected: revision, lease, records: { ...emptyRecords(), dailyLogs: [day(ID(1), '2024-06-15')] } });
    assert.notEqual(model.value.revision, revision);
  });

  for (const [why, run] of [
    ['forget with the confirmation in lower case', (model) => model.forget('zgbqxy hliyt pvun')],
    ['changeSecret to a short passphrase', (model) => model.changeSecret(PASSPHRASE, 'short')],
    ['previewRestore without a chosen backup', (model) => model.previewRestore(PASSPHRASE)],
    ['restore without a preview', (model) => model.restore()],
  ]) {
    test(`${why} answers false and sends nothing`, async () => {
      const { model, vault } = await unlocked();
      const sent = vault.requests.length;
      assert.equal(await run(model), false);
      assert.equal(vault.requests.length, sent);
    });
  }

  test('a second operation while one is in flight answers false and sends nothing', async () => {
    const { model, vault } = await unlocked();
    const release = vault.holdNext('save');
    const first = model.putDay(day(ID(1), '2024-06-15'));
    assert.equal(model.busy, true);
    assert.equal(await model.deleteLogs(), false);
    assert.equal(await model.putDay(day(ID(2), '2024-06-14')), false);
    release();
    assert.equal(await first, true);
    assert.deepEqual(vault.ops(), ['lock', 'unlock', 'save']);
  });
});

describe('failed requests', () => {
  // [op that fails, code, message, whether the records stay (else hidden and a lock follows)]
  const cases = [
    ['save', 'failed', 'Could not save. Previous logs are kept. Retry or cancel.', true],
    ['save', 'invalid-data', 'Check the entry, time, and passphrase limits. Nothing was saved.', true],
    ['save', 'locked', 'Logs are locked. Unlock again to continue.', false],
    ['save', 'conflict', 'Logs changed. Unlock to review them before trying again.', false],
    ['save', 'unavailable', 'Logs are unavailable. Existing data is unchanged.', false],
    ['save', 'protected-version', 'These logs need a newer app version. Nothing was replaced.', false],
    ['save', 'denied', 'The tracker refused this request. Local logs are unchanged.', false],
    ['save', 'Command logging_request not allowed by ACL', UNVERIFIED, false],
    ['delete', 'failed', 'Could not save. Previous logs are kept. Retry or cancel.', false],
    ['change-secret', 'authentication', 'That passphrase did not unlock the logs. Nothing was replaced.', false],
  ];
  const runs = {
    save: (model) => model.putDay(day(ID(1), '2024-06-15')),
    delete: (model) => model.deleteLogs(),
    'change-secret': (model) => model.changeSecret('wrong passphrase here', 'another good passphrase'),
  };
  for (const [op, code, message, kept] of cases) {
    test(`"${op}" rejected with "${code}": ${kept ? 'records kept' : 'records hidden, then locked'}`, async () => {
      const { model, vault } = await unlocked();
      const before = model.snapshot();
      if (op !== 'change-secret') vault.failNext(op, code);
      assert.equal(await runs[op](model), false);
      assert.equal(model.message, message);
      assert.equal(model.busy, false);
      if (kept) {
        assert.deepEqual(model.snapshot(), before);
        assert.equal(vault.ops().at(-1), op);
      } else {
        assert.equal(model.state, 'locked');
        assert.equal(model.value.records, null);
        assert.equal(model.value.lease, null);
        assert.equal(vault.ops().at(-1), 'lock');
      }
    });
  }

  test('a rejection that is not a text counts as "failed"', async () => {
    const { model } = await unlocked();
    model.port.request = async () => { throw new Error('bridge broke'); };
    assert.equal(await model.putDay(day(ID(1), '2024-06-15')), false);
    assert.equal(model.message, 'Could not save. Previous logs are kept. Retry or cancel.');
    assert.equal(model.state, 'unlocked');
  });

  test('the follow-up lock that fails leaves the invalidated value', async () => {
    const { model, vault } = await unlocked();
    vault.failNext('save', 'conflict');
    const lockReply = vault.tamper;
    vault.tamper = (op, reply) => (op === 'lock' ? { ...reply, extra: 1 } : reply);
    assert.equal(await model.putDay(day(ID(1), '2024-06-15')), false);
    vault.tamper = lockReply;
    assert.equal(model.state, 'locked');
    assert.equal(model.message, 'Logs changed. Unlock to review them before trying again.');
  });
});

describe('replies that fail the page\'s checks', () => {
  const future = (reply) => ({ ...reply, records: { ...reply.records, dailyLogs: [day(ID(9), '2024-06-16')] } });
  // [case, op, what the model runs, how the reply is changed]
  const cases = [
    ['a daily log dated after the page\'s today', 'save', (model) => model.putDay(day(ID(1), '2024-06-15')), future],
    ['an entry recorded after now', 'unlock', null, (reply) => ({
      ...reply, records: { ...reply.records, entries: [{ schemaVersion: 2, id: ID(9), mode: 'daily-window', session: null, recordedAtMs: NOW + 1, timeZone: 'UTC', kind: 'note', text: 'x' }] },
    })],
    ['a session that starts after now', 'unlock', null, (reply) => ({
      ...reply, records: { ...reply.records, fastingSessions: [{ schemaVersion: 1, id: ID(9), startedAtMs: NOW + 1, timeZone: 'UTC', status: 'recording' }] },
    })],
    ['an export reply without backup', 'export', (model) => model.exportBackup(PASSPHRASE), ({ backup, ...reply }) => reply],
    ['a save reply with a preview', 'save', (model) => model.putDay(day(ID(1), '2024-06-15')),
      (reply) => ({ ...reply, preview: { token: ID(8), sessions: 0, entries: 0, expired: 0, active: false } })],
    ['a save reply with a backup', 'save', (model) => model.putDay(day(ID(1), '2024-06-15')), (reply) => ({ ...reply, backup: 'AAAA' })],
    ['a save answered "locked"', 'save', (model) => model.putDay(day(ID(1), '2024-06-15')), (reply) => ({ ...reply, state: 'locked', records: null, lease: null })],
    ['a delete answered "locked"', 'delete', (model) => model.deleteLogs(), (reply) => ({ ...reply, state: 'locked' })],
    ['a reply with an extra member', 'save', (model) => model.putDay(day(ID(1), '2024-06-15')), (reply) => ({ ...reply, note: 'hi' })],
    ['a reply that is a text', 'save', (model) => model.putDay(day(ID(1), '2024-06-15')), () => 'unlocked'],
  ];
  for (const [why, op, run, change] of cases) {
    test(`${why}: records hidden, "${UNVERIFIED}", a lock follows`, async () => {
      const parts = run ? await unlocked() : tracker({ log: { secret: PASSPHRASE, records: emptyRecords() } });
      const { model, vault } = parts;
      if (!run) await model.refresh();
      vault.tamper = (sent, reply) => (sent === op ? change(reply) : reply);
      assert.equal(await (run ? run(model) : model.unlock(PASSPHRASE)), false);
      assert.equal(model.message, UNVERIFIED);
      assert.equal(model.value.records, null);
      assert.equal(model.encryptedExport, null);
      assert.deepEqual(vault.ops().slice(-2), [op, 'lock']);
      assert.equal(model.state, op === 'delete' ? 'off' : 'locked');
    });
  }

  test('a lock answered "unlocked" is not adopted', async () => {
    const { model, vault } = await unlocked();
    vault.tamper = (op, reply) => (op === 'lock' ? { state: 'unlocked', revision: reply.revision, records: emptyRecords(), lease: ID(7) } : reply);
    assert.equal(await model.lock(), false);
    assert.equal(model.state, 'locked');
    assert.equal(model.value.records, null);
  });
});

describe('locks that overtake a request', () => {
  test('an invalidation during a save drops the save\'s reply and ends with the lock\'s reply', async () => {
    const { model, vault } = await unlocked();
    const release = vault.holdNext('save');
    const saving = model.putDay(day(ID(1), '2024-06-15'));
    const locking = model.lock();
    assert.equal(model.value.records, null, 'hidden at once');
    release();
    assert.equal(await saving, false);
    assert.equal(await locking, true);
    assert.equal(model.state, 'locked');
    assert.equal(model.message, LOCKED_TEXT);
    assert.equal(model.value.revision, vault.revision);
    assert.equal(model.busy, false);
  });

  test('a vault locked by the back end answers the next write "locked": the page locks too', async () => {
    const { model, vault } = await unlocked();
    vault.lockFromOutside();
    assert.equal(await model.putDay(day(ID(1), '2024-06-15')), false);
    assert.equal(model.state, 'locked');
    assert.equal(model.message, 'Logs are locked. Unlock again to continue.');
  });

  test('a failed request\'s follow-up lock is itself dropped by a newer invalidation', async () => {
    const { model, vault } = await unlocked();
    vault.failNext('save', 'conflict');
    const release = vault.holdNext('lock');
    const saving = model.putDay(day(ID(1), '2024-06-15'));
    await new Promise((resolve) => setImmediate(resolve));
    model.invalidate('Logs locked; unsaved forms cleared.');
    release();
    assert.equal(await saving, false);
    assert.equal(model.message, LOCKED_TEXT);
    assert.equal(model.busy, false);
  });
});

describe('backups', () => {
  const chosen = async (setup) => {
    const parts = await unlocked(setup);
    await parts.model.exportBackup('backup passphrase one');
    parts.vault.fileToRead = parts.vault.savedFiles[0];
    await parts.model.chooseBackup();
    return parts;
  };

  // [what the save dialog answers, answer, message]
  for (const [why, save, answer, message] of [
    ['saved', null, true, 'Backup saved. Keep its passphrase safe. Backup files do not expire automatically.'],
    ['canceled', async () => false, false, 'Backup canceled.'],
    ['refused', async () => { throw 'failed'; }, false, 'Could not save the backup. Try again.'],
    ['answered with something else', async () => 'yes', false, 'Could not save the backup. Try again.'],
  ]) {
    test(`exportBackup, the save ${why}: "${message}"`, async () => {
      const { model, vault } = await unlocked(save ? { files: { logging_save_backup: save } } : {});
      assert.equal(await model.exportBackup('backup passphrase one'), answer);
      assert.equal(model.message, message);
      assert.equal(model.encryptedExport, null);
      assert.equal('backup' in model.value, false);
      assert.equal(model.state, 'unlocked', 'a file step never locks');
      assert.equal(vault.savedFiles.length, save ? 0 : 1);
    });
  }

  test('the export is handed to the save command exactly as the back end made it', async () => {
    const { model, vault, commands } = await unlocked();
    await model.exportBackup('backup passphrase one');
    const save = commands.find((call) => call.command === 'logging_save_backup');
    assert.deepEqual(Object.keys(save.args), ['contents']);
    assert.equal(save.args.contents, vault.savedFiles[0]);
  });

  // [what the open dialog answers, backupFile, message]
  for (const [why, read, file, message] of [
    ['a text', async () => 'QUJD', 'QUJD', 'Backup selected. Unlock or set up logging to preview it.'],
    ['null', async () => null, null, 'No backup selected.'],
    ['a rejection', async () => { throw 'invalid-data'; }, null, 'The encrypted backup could not be read. Local logs are unchanged.'],
    ['a number', async () => 7, null, 'The encrypted backup could not be read. Local logs are unchanged.'],
  ]) {
    test(`chooseBackup answered with ${why}`, async () => {
      const { model } = tracker({ files: { logging_read_backup: read } });
      model.backupFile = 'older';
      await model.chooseBackup();
      assert.equal(model.backupFile, file);
      assert.equal(model.message, message);
      assert.equal(model.busy, false);
    });
  }

  // [what the conversion answers, backupFile, message]
  for (const [why, convert, file, message] of [
    ['a text', async () => 'QUJD', 'QUJD', 'History imported for preview. Unlock logs and enter the temporary backup passphrase to review it. The original file is unchanged.'],
    ['null', async () => null, null, 'Legacy import canceled.'],
    ['a rejection', async () => { throw 'denied'; }, null, 'Legacy import could not be validated. Local logs and the source file are unchanged.'],
  ]) {
    test(`convertLegacy answered with ${why}`, async () => {
      const { model, commands } = tracker({ files: { logging_convert_legacy: convert } });
      await model.convertLegacy(PASSPHRASE);
      assert.deepEqual(commands.at(-1), { command: 'logging_convert_legacy', args: { secret: PASSPHRASE } });
      assert.equal(model.backupFile, file);
      assert.equal(model.message, message);
    });
  }

  test('convertLegacy with a short passphrase does nothing', async () => {
    const { model, commands } = tracker();
    await model.convertLegacy('short');
    assert.deepEqual(commands, []);
    assert.equal(model.message, '');
  });

  test('preview, then restore: the preview\'s token is sent, and the chosen backup is used up', async () => {
    const { model, vault } = await chosen();
    await model.putDay(day(ID(1), '2024-06-15'));
    assert.equal(await model.previewRestore('backup passphrase one'), true);
    assert.equal(model.message, 'Backup verified. Review before replacing your logs.');
    assert.deepEqual(model.value.preview, { token: vault.preview.token, sessions: 0, entries: 0, expired: 0, active: false });
    assert.deepEqual(vault.requests.at(-1).backup, model.backupFile);
    const token = model.value.preview.token;
    assert.equal(await model.restore(), true);
    assert.equal(vault.requests.at(-1).token, token);
    assert.equal(model.message, 'Local logs replaced from the encrypted backup. Clock settings are unchanged.');
    assert.equal(model.backupFile, null);
    assert.equal('preview' in model.value, false);
    assert.deepEqual(model.value.records, emptyRecords());
  });

  test('a wrong backup passphrase hides the records and locks; the chosen backup survives', async () => {
    const { model } = await chosen();
    const file = model.backupFile;
    assert.equal(await model.previewRestore('not the passphrase'), false);
    assert.equal(model.message, 'That passphrase did not unlock the logs. Nothing was replaced.');
    assert.equal(model.state, 'locked');
    assert.equal(model.backupFile, file);
  });

  test('clearBackup drops the chosen backup and the preview', async () => {
    const { model } = await chosen();
    await model.previewRestore('backup passphrase one');
    const changes = [];
    model.addEventListener('change', () => changes.push(model.backupFile));
    model.clearBackup();
    assert.equal(model.backupFile, null);
    assert.equal('preview' in model.value, false);
    assert.deepEqual(changes, [null]);
  });

  test('an invalidation empties the pending export but keeps the chosen backup', async () => {
    const { model } = await chosen();
    model.encryptedExport = 'x';
    model.invalidate('');
    assert.equal(model.encryptedExport, null);
    assert.notEqual(model.backupFile, null);
  });
});

test('every change of the fields is announced', async () => {
  const { model, changes } = tracker();
  await model.refresh();
  // invalidate, run starts, run ends.
  assert.equal(changes(), 3);
  await model.enroll('short', true);
  assert.equal(changes(), 4);
});
