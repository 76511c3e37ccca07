// "Your data" in the settings view, in the real shell and store on a fake
// back end: the save-state line and retry, saving and restoring backups, and
// resetting the clock.
import assert from 'node:assert/strict';
import { afterEach, describe, test } from 'node:test';
import { defaultPreferences } from '../../web/src/schemas/index.js';
import {
  document as storedDocument, documentWithHistory, historyBackup, preferences, schedule, settingsBackup,
} from './fixtures/documents.js';
import { openSettings, settle } from './support/settings-page.js';

let page;
afterEach(async () => {
  await page?.close();
  page = undefined;
});

const TOO_LARGE = 'Cannot open this file. Choose a settings backup smaller than 1 MB.';
const NOT_A_BACKUP = 'Cannot open this file. It is not a settings backup. Nothing changed.';
const OPEN_FAILED = 'Cannot open this file. Nothing changed.';
const INVALID_FORMAT = 'Cannot restore this file: invalid format. Nothing changed.';
const RESET_BLOCKED = 'Delete your logs in Fasting tracker before resetting. If the tracker is unavailable, reset stays blocked to protect your records.';
const saveStateLine = () => document.querySelector('main p.status-line').textContent;

/** A page whose "Restore backup" reads `text` (a value, or a function that answers or throws). */
function restoring(text, setup = {}) {
  return openSettings({ ...setup, answers: { read_backup: typeof text === 'function' ? text : () => text } });
}

describe('the save-state line', () => {
  // [saving state, the line]
  const cases = [
    ['saved', '✓ Saved on this device'],
    ['failed', 'Could not save. Keep this page open and retry.'],
    ['protected', 'Saving unavailable. Existing data is unchanged.'],
    ['saving', 'Saving…'],
    ['session-only', 'Changes save automatically.'],
  ];
  for (const [saving, line] of cases) {
    test(`reads "${line}" while saving is "${saving}", with "Retry saving" only after a failure`, async () => {
      page = await openSettings();
      page.store.saving = saving;
      page.store.changed();
      assert.equal(saveStateLine(), line);
      assert.equal(Boolean(page.button('Retry saving')), saving === 'failed');
    });
  }

  test('follows a real failed save, and "Retry saving" sends the edit again', async () => {
    page = await openSettings();
    let release;
    page.desktop.delayNext('commit_state', new Promise((resolve) => { release = resolve; }));
    page.desktop.state.failNext('commit_state', 'failed');
    const change = page.change('#theme', 'dark');
    await new Promise((resolve) => setImmediate(resolve));
    assert.equal(saveStateLine(), 'Saving…');
    release();
    await change;
    assert.equal(saveStateLine(), 'Could not save. Keep this page open and retry.');
    await page.press('Retry saving');
    assert.equal(saveStateLine(), '✓ Saved on this device');
    assert.equal(page.storedPreferences().display.theme, 'dark');
    assert.equal(page.button('Retry saving'), undefined);
  });

  test('after a fresh start nothing is saved yet', async () => {
    page = await openSettings({ stored: null });
    assert.equal(saveStateLine(), 'Changes save automatically.');
  });
});

describe('"Save backup"', () => {
  // [case, the answer of save_backup, the message]
  const cases = [
    ['the file is written', () => true, 'Backup file saved.'],
    ['the dialog is cancelled', () => false, 'Backup canceled or unavailable.'],
    ['the back end refuses', () => { throw 'invalid-data'; }, 'Unable to save a backup.'],
    ['writing fails', () => { throw 'failed'; }, 'Unable to save a backup.'],
  ];
  for (const [why, answer, message] of cases) {
    test(`says "${message}" when ${why}`, async () => {
      page = await openSettings({ answers: { save_backup: answer } });
      await page.press('Save backup');
      assert.equal(page.status(), message);
    });
  }

  test('hands over the settings backup as JSON indented by two spaces', async () => {
    page = await openSettings({ answers: { save_backup: () => true } });
    const before = Date.now();
    await page.press('Save backup');
    const [{ args }] = page.desktop.called('save_backup');
    const backup = JSON.parse(args.contents);
    assert.equal(args.contents, JSON.stringify(backup, null, 2));
    assert.deepEqual(Object.keys(backup), ['format', 'schemaVersion', 'createdAtMs', 'settings', 'kind']);
    assert.ok(backup.createdAtMs >= before && backup.createdAtMs <= Date.now());
    const { storage, schemaVersion, ...settings } = preferences();
    assert.deepEqual(backup, { format: 'orvane-backup', schemaVersion: 1, createdAtMs: backup.createdAtMs, settings, kind: 'settings' });
  });

  test('a backup the page cannot build says "Unable to save a backup." and sends nothing', async () => {
    page = await openSettings({ answers: { save_backup: () => true } });
    page.store.export = () => { throw new Error('refused by the schema'); };
    await page.press('Save backup');
    assert.equal(page.status(), 'Unable to save a backup.');
    assert.equal(page.desktop.called('save_backup').length, 0);
  });
});

describe('"Save backup" while the store holds no loaded document', () => {
  const UNREADABLE = 'Unable to save a backup. Cannot read saved data. The clock still works for this visit. Existing data is unchanged.';
  // An 08:00 to 16:00 schedule in the dark theme, which the page must not
  // replace with a backup of its defaults.
  const kept = storedDocument({ preferences: preferences({
    schedule: schedule({ eatingStart: '08:00', eatingEnd: '16:00' }),
    display: { timeFormat: '12-hour', theme: 'dark' },
  }) });
  // [case, stored document, how the back end answers read_state, the message]
  const cases = [
    ['read_state refused', kept, (desktop) => desktop.state.failNext('read_state', 'unavailable'), UNREADABLE],
    ['the stored document refused by the page', kept, (desktop) => desktop.state.failNext('read_state', 'invalid-data'), UNREADABLE],
    ['history from another version', documentWithHistory(), () => {},
      'Unable to save a backup. History from another version is saved here. Open that version to back it up or delete it before saving in this app.'],
  ];
  for (const [why, stored, prepare, message] of cases) {
    test(`saves nothing and says why after ${why}`, async () => {
      page = await openSettings({ stored, prepare, answers: { save_backup: () => true } });
      assert.equal(page.store.saving, 'protected');
      await page.press('Save backup');
      assert.equal(page.desktop.called('save_backup').length, 0);
      assert.equal(page.status(), message);
    });
  }

  test('backs up the stored settings once a later read succeeds', async () => {
    page = await openSettings({ stored: kept, prepare: cases[0][2], answers: { save_backup: () => true } });
    document.dispatchEvent(new page.dom.window.Event('visibilitychange'));
    await settle();
    assert.equal(page.store.saving, 'saved');
    await page.press('Save backup');
    const [{ args }] = page.desktop.called('save_backup');
    const { settings } = JSON.parse(args.contents);
    assert.deepEqual([settings.schedule.eatingStart, settings.schedule.eatingEnd, settings.display.theme], ['08:00', '16:00', 'dark']);
    assert.equal(page.status(), 'Backup file saved.');
  });
});

describe('"Restore backup"', () => {
  const valid = JSON.stringify(settingsBackup({ createdAtMs: Date.parse('2024-06-15T11:00:00Z') }));
  // [case, what read_backup gives, the message]
  const refusals = [
    // The back end's refusals, each in words that claim only what it knows.
    ['a file over 1 MB ("too-large")', () => { throw 'too-large'; }, TOO_LARGE],
    ['a small file that is not text, such as a picture ("invalid-data")', () => { throw 'invalid-data'; }, NOT_A_BACKUP],
    ['a file that is gone or could not be read ("failed")', () => { throw 'failed'; }, OPEN_FAILED],
    ['a refusal code the page does not know', () => { throw 'unavailable'; }, OPEN_FAILED],
    ['a refusal of the shell', () => { throw 'Command read_backup not allowed by ACL'; }, OPEN_FAILED],
    ['an answer that is not a text', () => 42, OPEN_FAILED],
    // Texts the back end hands over, refused by the page's own check.
    ['a backup of schema version 2', JSON.stringify({ ...settingsBackup(), schemaVersion: 2, extra: true }), 'Cannot restore this file: unsupported version. Nothing changed.'],
    ['a text that is not JSON', 'Shopping list\n- oats\n- tea\n', INVALID_FORMAT],
    ['JSON cut short', '{"format":', INVALID_FORMAT],
    ['an empty file', '', INVALID_FORMAT],
    ['JSON that is not a backup', '{"theme":"dark"}', INVALID_FORMAT],
    ['a text over 1,048,576 code units', `${valid}${' '.repeat(1_048_577 - valid.length)}`, 'Cannot restore this file: too large. Nothing changed.'],
    ['a backup made in the future', JSON.stringify(settingsBackup({ createdAtMs: Date.now() + 3_600_000 })), 'Cannot restore this file: invalid time. Nothing changed.'],
    ['a backup with history', JSON.stringify(historyBackup()), 'This backup holds history from an older version. Import it in Fasting tracker. Nothing changed.'],
  ];
  for (const [why, text, message] of refusals) {
    test(`refuses ${why}: "${message}"`, async () => {
      page = await restoring(text);
      const before = page.commits();
      await page.press('Restore backup');
      assert.equal(page.status(), message);
      assert.equal(page.dialog(), null);
      assert.equal(page.commits(), before);
    });
  }

  test('a cancelled open dialog ends silently', async () => {
    page = await restoring(null);
    await page.press('Restore backup');
    assert.equal(page.status(), '');
    assert.equal(page.dialog(), null);
  });

  // [schedule of the backup, the first paragraph of the review]
  const reviews = [
    [schedule({ eatingStart: '20:00', eatingEnd: '08:00', enabled: true }), 'Daily window: 20:00–08:00 next day. Running.'],
    [schedule({ eatingStart: '08:00', eatingEnd: '20:00', enabled: false }), 'Daily window: 08:00–20:00. Paused.'],
    [null, 'No daily window in this backup.'],
  ];
  for (const [backupSchedule, summary] of reviews) {
    test(`reviews a backup before replacing anything: "${summary}"`, async () => {
      const backup = settingsBackup();
      backup.settings.schedule = backupSchedule;
      page = await restoring(JSON.stringify(backup));
      await page.press('Restore backup');
      const dialog = page.dialog();
      assert.equal(dialog.querySelector('h2').textContent, 'Review backup');
      assert.deepEqual([...dialog.querySelectorAll(':scope > p.muted')].map((node) => node.textContent), [
        summary,
        'Replaces your schedule, display, and sound settings. Your desktop settings and tracker records stay the same.',
      ]);
      assert.deepEqual([...dialog.querySelectorAll('.actions > button')].map((node) => [node.textContent, node.className]),
        [['Cancel', 'button secondary'], ['Replace with backup', 'button']]);
    });
  }

  test('"Cancel" closes the review and changes nothing', async () => {
    page = await restoring(valid);
    const before = page.commits();
    await page.press('Restore backup');
    await page.press('Cancel');
    assert.equal(document.querySelector('dialog'), null);
    assert.equal(page.commits(), before);
  });

  test('"Replace with backup" withdraws the reminders first, restores, closes and says "Backup restored."', async () => {
    const backup = settingsBackup();
    backup.settings.schedule = schedule({ eatingStart: '20:00', eatingEnd: '08:00' });
    backup.settings.display = { timeFormat: '24-hour', theme: 'dark' };
    page = await restoring(JSON.stringify(backup));
    const order = [];
    const { adapter, desktop } = page;
    const reset = adapter.resetReminders;
    adapter.resetReminders = () => {
      order.push('resetReminders');
      return reset();
    };
    const invoke = desktop.invoke.bind(desktop);
    desktop.invoke = (command, args) => {
      if (command === 'commit_state') order.push(command);
      return invoke(command, args);
    };
    await page.press('Restore backup');
    await page.press('Replace with backup');
    assert.equal(order[0], 'resetReminders');
    assert.ok(order.includes('commit_state'));
    assert.equal(document.querySelector('dialog'), null);
    assert.equal(page.status(), 'Backup restored.');
    const stored = page.storedPreferences();
    assert.deepEqual(stored.schedule, backup.settings.schedule);
    assert.deepEqual(stored.display, backup.settings.display);
    assert.deepEqual(stored.storage, preferences().storage, 'the storage choices stay');
    assert.equal(document.getElementById('format').value, '24-hour', 'the view shows the restored settings');
  });

  test('a restore that cannot be saved says so and keeps the previous settings', async () => {
    const backup = settingsBackup();
    backup.settings.display = { timeFormat: '24-hour', theme: 'dark' };
    page = await restoring(JSON.stringify(backup));
    await page.press('Restore backup');
    page.desktop.state.failNext('commit_state', 'failed');
    await page.press('Replace with backup');
    assert.equal(page.status(), 'Backup could not be restored. Check the saving status.');
    assert.equal(document.querySelector('dialog'), null);
    assert.equal(page.store.preferences.display.theme, 'light');
    assert.equal(page.storedPreferences().display.theme, 'light');
  });

  test('"Replace with backup" pressed twice restores once', async () => {
    page = await restoring(valid);
    await page.press('Restore backup');
    const before = page.commits();
    const replace = page.button('Replace with backup');
    replace.click();
    replace.click();
    await settle();
    assert.equal(page.commits(), before + 1);
  });
});

describe('"Reset clock"', () => {
  const clears = () => page.desktop.called('clear_state').length;

  for (const [why, prepareReset] of [
    ['the tracker still holds records', async () => false],
    ['the tracker cannot tell', async () => { throw new Error('unavailable'); }],
  ]) {
    test(`is blocked without a question when ${why}`, async () => {
      page = await openSettings({ tracker: { open() {}, prepareReset } });
      await page.press('Reset clock');
      assert.equal(page.status(), RESET_BLOCKED);
      assert.equal(document.querySelector('dialog'), null);
      assert.equal(clears(), 0);
    });
  }

  test('asks first; declining changes nothing', async () => {
    page = await openSettings({ tracker: { open() {}, prepareReset: async () => true } });
    await page.press('Reset clock');
    const dialog = page.dialog();
    assert.equal(dialog.querySelector('h2').textContent, 'Reset this clock?');
    assert.equal(dialog.querySelector(':scope > p').textContent,
      'Deletes your schedule and settings on this device. Keeps exported backups.');
    assert.deepEqual([...dialog.querySelectorAll('.actions > button')].map((node) => node.textContent), ['Cancel', 'Delete and reset']);
    await page.press('Cancel');
    assert.equal(clears(), 0);
    assert.deepEqual(page.audio.calls, []);
  });

  test('once confirmed, stops the audio, withdraws the reminders, deletes the data and rebuilds from defaults', async () => {
    page = await openSettings({ options: { background: true, notifications: false, autostart: true } });
    assert.equal(document.getElementById('background').checked, true);
    const resets = [];
    const reset = page.adapter.resetReminders;
    page.adapter.resetReminders = () => {
      resets.push(clears());
      return reset();
    };
    await page.press('Reset clock');
    await page.press('Delete and reset');
    assert.deepEqual(page.audio.calls, [['stop']]);
    assert.equal(resets[0], 0, 'the reminders are withdrawn before the clear');
    assert.equal(clears(), 1);
    assert.equal(page.desktop.state.row.data, null);
    assert.deepEqual(page.store.preferences, defaultPreferences());
    assert.equal(page.status(), 'App data deleted. Exported files and device backups are kept.');
    assert.equal(document.getElementById('theme').value, 'system');
    assert.equal(document.getElementById('background').checked, false, 'the back end deleted the desktop options too');
  });

  test('without a tracker it only asks', async () => {
    page = await openSettings({ tracker: null });
    assert.equal(page.button('Open Fasting tracker'), undefined);
    await page.press('Reset clock');
    assert.equal(page.dialog().querySelector('h2').textContent, 'Reset this clock?');
  });

  test('a clear the back end refuses is worded by the store', async () => {
    page = await openSettings();
    page.desktop.state.failNext('clear_state', 'logging-active');
    await page.press('Reset clock');
    await page.press('Delete and reset');
    assert.equal(page.status(), 'Deletion failed. Saved data may remain. Retry after storage becomes available.');
    assert.ok(page.desktop.state.row.data, 'the stored document stays');
  });
});

describe('the tracker in "Backup and reset"', () => {
  test('"Open Fasting tracker" opens the tracker', async () => {
    let opened = 0;
    page = await openSettings({ tracker: { open: () => { opened += 1; }, prepareReset: async () => true } });
    const tools = document.querySelector('details.data-tools');
    assert.deepEqual([...tools.children].map((node) => node.textContent), [
      'Backup and reset',
      'Save a copy of your settings or move them to another device. These files are not encrypted; keep them private.',
      'Save backup',
      'Restore backup',
      'Manage tracker records in Fasting tracker. Delete them there before resetting the clock.',
      'Open Fasting tracker',
      'Reset clock',
    ]);
    assert.equal(page.button('Reset clock').className, 'text-button danger-text');
    await page.press('Open Fasting tracker');
    assert.equal(opened, 1);
  });
});
