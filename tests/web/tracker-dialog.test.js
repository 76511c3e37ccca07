// The "Fasting tracker" dialog over the real model, port and page bridge,
// with the fake vault behind it: each screen, and what each action shows.
import assert from 'node:assert/strict';
import { afterEach, describe, test } from 'node:test';
import { previewText } from '../../web/src/logging/backup-section.js';
import { formatLogDate } from '../../web/src/logging/day-list.js';
import { localDate } from '../../web/src/logging/log-records.js';
import { largestLog } from './fixtures/largest-log.js';
import { PASSPHRASE, emptyRecords, openTracker, settle } from './support/tracker-page.js';

let page;
afterEach(async () => {
  await page?.close();
  page = undefined;
});

const ZONE = Intl.DateTimeFormat().resolvedOptions().timeZone;
// The unlocked tracker's clock: a fixed instant, so that its "today" and the
// one the cases work out are the same date, near midnight too.
const NOW = Date.UTC(2025, 5, 10, 12, 0);
const today = (back = 0) => localDate(NOW, ZONE, back);
const ID = (n) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;
const day = (id, date, change = {}) => ({ id, date, timeZone: ZONE, weight: { value: 80, unit: 'kg' }, followedPlan: true, ...change });
const LOCKED_TEXT = 'Logs locked; unsaved forms cleared.';
const NOT_A_DAY = 'Enter a valid weight or choose whether you followed your plan.';
const OUT_OF_RANGE = 'Choose a date within the last 90 days, including today.';

const withLog = (records = emptyRecords()) => ({ log: { secret: PASSPHRASE, records } });
async function unlockedTracker(records) {
  page = await openTracker({ ...withLog(records), now: () => NOW });
  await page.open();
  await page.unlock();
  assert.equal(page.status(), 'Tracker unlocked.');
  return page;
}
const dayTexts = () => [...page.body().querySelectorAll('.daily-entry')].map((section) => [
  section.querySelector('h3').textContent,
  ...[...section.querySelectorAll('dd')].map((node) => node.textContent),
]);

describe('opening', () => {
  test('shows "Could not open your log." until the lock reply arrives, then the set-up screen', async () => {
    page = await openTracker();
    page.handle.open();
    assert.equal(page.dialog().querySelector('h2').textContent, 'Fasting tracker');
    assert.deepEqual(page.screen(), ['Could not open your log.']);
    assert.deepEqual(page.buttons(), ['Try again', 'Back to clock']);
    await settle();
    assert.deepEqual(page.screen(), ['Log your weight and whether you followed your plan each day.', 'Set up your tracker']);
    assert.deepEqual(page.vault.ops(), ['lock']);
    assert.ok(document.body.classList.contains('desktop-logging'));
  });

  test('with an unusable vault it stays there, saying so; "Try again" asks again', async () => {
    page = await openTracker();
    page.vault.tamper = () => { throw 'unavailable'; };
    await page.open();
    assert.deepEqual(page.screen(), ['Could not open your log.']);
    assert.equal(page.status(), 'Logs are unavailable. Existing data is unchanged.');
    assert.deepEqual(page.summaries(), [], 'no backup or privacy section without a state');
    page.vault.tamper = null;
    await page.press('Try again');
    assert.deepEqual(page.screen(), ['Log your weight and whether you followed your plan each day.', 'Set up your tracker']);
  });

  test('without the login session service it says which service is missing, and offers no "Try again"', async () => {
    page = await openTracker();
    page.vault.tamper = () => { throw 'no-session-service'; };
    await page.open();
    assert.deepEqual(page.screen(), [
      'The tracker needs the login session service (systemd-logind) to lock your log when the screen locks or the computer sleeps, and this desktop is not running it. The tracker is off until the program starts with it; the clock and reminders work without it.',
    ]);
    assert.equal(page.status(), 'Logs are off: the login session service is missing.');
    assert.deepEqual(page.buttons(), ['Back to clock']);
  });

  test('the set-up screen: its fields, its hint and its button', async () => {
    page = await openTracker();
    await page.open();
    const form = page.body().querySelector(':scope > form');
    assert.deepEqual([...form.querySelectorAll('.field-label')].map((node) => node.textContent),
      ['Passphrase', 'Repeat passphrase', 'Enable encrypted local logging']);
    assert.deepEqual([...form.querySelectorAll('input')].map((node) => [node.type, node.required, node.autocomplete]),
      [['password', true, 'off'], ['password', true, 'off'], ['checkbox', true, '']]);
    assert.equal(form.querySelector('p.small.muted').textContent, 'Use at least 12 characters. Keep it safe: it cannot be recovered.');
    assert.equal(form.querySelector('[type="submit"]').textContent, 'Enable local logging');
    assert.deepEqual(page.summaries(), ['Backup and recovery', 'Choose legacy history file', 'Privacy & storage']);
  });
});

describe('the passphrase forms of the set-up and unlock screens', () => {
  // [case, stored log, what is typed, error shown, status, requests after the first lock]
  const cases = [
    ['a short passphrase', null, { Passphrase: 'short', 'Repeat passphrase': 'short', 'Enable encrypted local logging': true },
      'Use a passphrase of at least 12 characters.', '', []],
    ['passphrases that differ', null, { Passphrase: PASSPHRASE, 'Repeat passphrase': `${PASSPHRASE}!`, 'Enable encrypted local logging': true },
      'The passphrases do not match.', '', []],
    ['set up', null, { Passphrase: PASSPHRASE, 'Repeat passphrase': PASSPHRASE, 'Enable encrypted local logging': true },
      null, 'Tracker ready.', ['enroll']],
    ['set up without the box ticked (the back end is not asked)', null, { Passphrase: PASSPHRASE, 'Repeat passphrase': PASSPHRASE },
      null, 'Use at least 12 characters and check Enable encrypted local logging.', []],
    ['a wrong passphrase', withLog().log, { Passphrase: 'not my passphrase' },
      null, 'That passphrase did not unlock the logs.', ['unlock', 'lock']],
    ['the right passphrase', withLog().log, { Passphrase: PASSPHRASE }, null, 'Tracker unlocked.', ['unlock']],
  ];
  for (const [why, log, typed, error, status, ops] of cases) {
    test(`${why}: ${error ?? status}`, async () => {
      page = await openTracker({ log });
      await page.open();
      page.fill(typed);
      // The fields typed into, looked at as the form is sent, before any reply can redraw the body.
      const typedInto = [...page.control('Passphrase').form.querySelectorAll('input[type="password"]')];
      const sent = page.submit('Passphrase');
      assert.deepEqual(typedInto.map((node) => node.value === ''), typedInto.map(() => !error),
        error ? 'a refused form keeps what was typed' : 'a form that passes its checks is emptied at once');
      await sent;
      assert.deepEqual(page.errors(), error ? [error] : []);
      assert.equal(page.status(), status);
      assert.deepEqual(page.vault.ops().slice(1), ops);
    });
  }

  test('the locked screen offers "Forgot your passphrase?" in the backup section', async () => {
    page = await openTracker(withLog());
    await page.open();
    assert.deepEqual(page.screen(), ['Unlock once to use your tracker while the app is open.', 'Unlock your tracker']);
    assert.deepEqual(page.summaries(), ['Backup and recovery', 'Choose legacy history file', 'Forgot your passphrase?', 'Privacy & storage']);
    assert.equal(page.body().querySelector(':scope > form [type="submit"]').textContent, 'Unlock logs');
  });

  // [typed confirmation, error, ops after the first lock, screen after]
  for (const [typed, error, ops] of [
    ['zgbqxy hliyt pvun', 'Type ZGBQXY HLIYT PVUN exactly.', []],
    ['ZGBQXY HLIYT PVUN ', 'Type ZGBQXY HLIYT PVUN exactly.', []],
    ['ZGBQXY HLIYT PVUN', null, ['forget']],
  ]) {
    test(`"Forgot your passphrase?" with "${typed}": ${error ?? 'the log is deleted'}`, async () => {
      page = await openTracker(withLog());
      await page.open();
      page.fill({ 'Deletion confirmation': typed });
      await page.submit('Deletion confirmation');
      assert.deepEqual(page.errors(), error ? [error] : []);
      assert.deepEqual(page.vault.ops().slice(1), ops);
      if (!error) {
        assert.equal(page.status(), 'Local logs deleted and logging turned off. Outside copies are unchanged.');
        assert.deepEqual(page.screen(), ['Log your weight and whether you followed your plan each day.', 'Set up your tracker']);
        assert.equal(page.vault.log, null);
      }
    });
  }
});

describe('the unlocked screen', () => {
  test('lists the days newest first, with "—" for what was not recorded', async () => {
    await unlockedTracker({
      ...emptyRecords(),
      dailyLogs: [
        day(ID(1), '2024-06-01', { weight: null, followedPlan: false }),
        day(ID(2), today()),
        day(ID(3), '2024-06-10', { weight: { value: 176.4, unit: 'lb' }, followedPlan: null }),
      ],
    });
    assert.deepEqual(dayTexts(), [
      [formatLogDate(today()), '80 kg', 'Yes'],
      ['Jun 10, 2024', '176.4 lb', '—'],
      ['Jun 1, 2024', '—', 'No'],
    ]);
    assert.deepEqual(page.buttons(page.body().querySelector('.tracker-actions')), ['Add day', 'Lock tracker']);
    assert.deepEqual(page.buttons(page.body().querySelector('.daily-entry')), ['Edit day', 'Delete day']);
  });

  test('says "No days logged yet." without days, and shows no earlier records', async () => {
    await unlockedTracker();
    assert.deepEqual(page.screen(), ['No days logged yet.']);
    assert.equal(page.details('Earlier records'), undefined);
    assert.deepEqual(page.summaries(), ['Backup and recovery', 'Choose legacy history file', 'Change passphrase', 'Save encrypted backup', 'Privacy & storage']);
  });

  test('shows the records of earlier versions, read only, written once "Earlier records" is open', async () => {
    const started = Date.UTC(2024, 5, 1, 8, 0);
    await unlockedTracker({
      ...emptyRecords(),
      fastingSessions: [{ schemaVersion: 1, id: ID(1), startedAtMs: started, timeZone: 'UTC', status: 'recording' }],
      entries: [
        { schemaVersion: 2, id: ID(2), mode: 'fasting-session', session: { kind: 'fasting-session', id: ID(1) }, recordedAtMs: started + 1000, timeZone: 'UTC', kind: 'note', text: 'First line\nsecond line' },
        { schemaVersion: 2, id: ID(3), mode: 'daily-window', session: null, recordedAtMs: started + 2000, timeZone: 'UTC', kind: 'weight', value: 81.2, unit: 'kg' },
      ],
    });
    const earlier = page.details('Earlier records');
    assert.equal(earlier.querySelectorAll('.entry').length, 0, 'nothing is written while the disclosure is closed');
    earlier.open = true;
    await settle();
    assert.deepEqual([...earlier.querySelectorAll('.logging-entry-text')].map((node) => node.textContent), ['81.2 kg', 'First line\nsecond line']);
    assert.equal(earlier.querySelector(':scope > p.small.muted').textContent, 'Your records from earlier app versions are kept here and included in backups.');
    assert.equal(earlier.querySelector(':scope > p:last-of-type').textContent, `${new Date(started).toLocaleString()} — No end recorded`);
    assert.equal(earlier.querySelectorAll('button, input').length, 0);
  });

  test('"Add day" opens the form with today, the last weighed unit and nothing recorded, focused', async () => {
    await unlockedTracker({ ...emptyRecords(), dailyLogs: [day(ID(1), '2024-06-01', { weight: { value: 170, unit: 'lb' } }), day(ID(2), '2024-06-02', { weight: null })] });
    await page.press('Add day');
    const form = page.body().querySelector('form.daily-editor');
    assert.deepEqual([page.control('Date').value, page.control('Weight (optional)').value, page.control('Unit').value, page.control('Followed your fasting plan?').value],
      [today(), '', 'lb', '']);
    assert.equal(page.control('Date').max, today());
    assert.equal(page.control('Date').min, today(89));
    assert.equal(document.activeElement, page.control('Date'));
    assert.deepEqual(page.buttons(form), ['Cancel', 'Save day']);
    assert.equal(page.body().querySelector('.daily-entry'), null, 'the list is hidden while the form is open');
  });

  // [case, what is typed, error, whether it is saved]
  const entries = [
    ['today with a weight', { 'Weight (optional)': '80.5' }, null, true],
    ['89 days back, plan followed', { Date: today(89), 'Followed your fasting plan?': 'yes' }, null, true],
    ['90 days back', { Date: today(90), 'Followed your fasting plan?': 'yes' }, OUT_OF_RANGE, false],
    ['tomorrow', { Date: today(-1), 'Followed your fasting plan?': 'yes' }, OUT_OF_RANGE, false],
    ['no date', { Date: '', 'Followed your fasting plan?': 'yes' }, OUT_OF_RANGE, false],
    ['a weight of 0', { 'Weight (optional)': '0' }, NOT_A_DAY, false],
    ['1001 kg', { 'Weight (optional)': '1001' }, NOT_A_DAY, false],
    ['2206 lb', { 'Weight (optional)': '2206', Unit: 'lb' }, NOT_A_DAY, false],
    ['2205 lb', { 'Weight (optional)': '2205', Unit: 'lb' }, null, true],
    ['no weight and "Not recorded"', {}, NOT_A_DAY, false],
    ['no weight, plan not followed', { 'Followed your fasting plan?': 'no' }, null, true],
  ];
  for (const [why, typed, error, saved] of entries) {
    test(`a day: ${why}: ${error ?? 'saved'}`, async () => {
      await unlockedTracker();
      await page.press('Add day');
      page.fill(typed);
      await page.submit('Date');
      assert.deepEqual(page.errors(), error ? [error] : []);
      assert.equal(page.vault.ops().includes('save'), saved);
      if (saved) {
        assert.equal(page.status(), 'Day saved.');
        assert.equal(page.body().querySelector('form.daily-editor'), null);
        assert.equal(page.vault.log.records.dailyLogs.length, 1);
        assert.equal(page.vault.log.records.dailyLogs[0].timeZone, ZONE);
      } else {
        assert.ok(page.body().querySelector('form.daily-editor'), 'the form stays open');
      }
    });
  }

  test('a date that already has a day keeps the form open with the model\'s message', async () => {
    await unlockedTracker({ ...emptyRecords(), dailyLogs: [day(ID(1), today())] });
    await page.press('Add day');
    page.fill({ 'Weight (optional)': '79' });
    await page.submit('Date');
    assert.equal(page.status(), 'That date already has an entry. Edit that day instead.');
    assert.equal(page.control('Weight (optional)').value, '79');
  });

  describe('at the largest log', () => {
    // The largest log, with today free and one more note, so it still holds 10,000 records.
    const fullLog = () => {
      const records = largestLog(NOW - 60_000, ZONE);
      records.dailyLogs = records.dailyLogs.filter((log) => log.date !== today());
      records.entries.push({ ...records.entries.at(-1), id: ID(99_999), session: null, text: 'One more.' });
      return records;
    };

    // Over 1,000 days, and within the 90 days the vault keeps (so it stores every record).
    for (const sessionDays of [1000, 86]) {
      test(`over ${sessionDays} days: lists the 90 days and writes none of the earlier records while they are closed`, async () => {
        const records = largestLog(NOW - 60_000, ZONE, { sessionDays });
        await unlockedTracker(records);
        assert.equal(page.body().querySelectorAll('.daily-entry').length, 90);
        const earlier = page.details('Earlier records');
        assert.equal(earlier.querySelectorAll('.entry, p').length, 1, 'only the explanation');
        earlier.open = true;
        await settle();
        assert.equal(earlier.querySelectorAll('.entry').length, records.entries.length);
        assert.equal(earlier.querySelectorAll(':scope > p.small.muted').length, 1 + records.dailySessions.length + records.fastingSessions.length);
      });
    }

    test('a new day for a free date is refused for the record limit, not for its dates', async () => {
      await unlockedTracker(fullLog());
      await page.press('Add day');
      page.fill({ 'Weight (optional)': '79' });
      await page.submit('Date');
      assert.equal(page.status(), 'Your tracker is full: it holds 10,000 days and notes. Delete a day before adding another.');
      assert.deepEqual(page.vault.ops(), ['lock', 'unlock']);
      assert.equal(page.control('Weight (optional)').value, '79', 'the form stays as typed');
    });

    test('editing a day of the full log still saves', async () => {
      await unlockedTracker(fullLog());
      await page.press('Edit day', page.body().querySelector('.daily-entry'));
      page.fill({ 'Followed your fasting plan?': 'no' });
      await page.submit('Date');
      assert.equal(page.status(), 'Day saved.');
    });
  });

  test('"Edit day" opens the day as stored; saving replaces it under its own id', async () => {
    await unlockedTracker({ ...emptyRecords(), dailyLogs: [day(ID(1), today(), { followedPlan: false })] });
    await page.press('Edit day');
    assert.deepEqual([page.control('Date').value, page.control('Weight (optional)').value, page.control('Unit').value, page.control('Followed your fasting plan?').value],
      [today(), '80', 'kg', 'no']);
    page.fill({ 'Followed your fasting plan?': '' });
    await page.submit('Date');
    assert.deepEqual(page.vault.log.records.dailyLogs, [day(ID(1), today(), { followedPlan: null })]);
    assert.deepEqual(dayTexts(), [[formatLogDate(today()), '80 kg', '—']]);
  });

  test('a step of the dialog\'s own ends the last outcome\'s sentence', async () => {
    await unlockedTracker();
    for (const [press, status] of [['Add day', ''], ['Cancel', '']]) {
      await page.press(press);
      assert.equal(page.status(), status, press);
    }
  });

  test('"Cancel" drops the form without saving', async () => {
    await unlockedTracker();
    await page.press('Add day');
    page.fill({ 'Weight (optional)': '70' });
    await page.press('Cancel');
    assert.equal(page.body().querySelector('form.daily-editor'), null);
    assert.deepEqual(page.vault.ops(), ['lock', 'unlock']);
  });

  // [what is deleted, the button that asks, heading, text, status after, screen after]
  const deletions = [
    ['one day', 'Delete day', 'Delete this day?', 'This cannot be undone. Backup files are kept.', 'Day deleted.', ['No days logged yet.']],
    ['the tracker', 'Delete tracker data', 'Delete your tracker?', 'Deletes all tracker records and turns logging off. Clock settings and backup files are kept.',
      'Local logging turned off and logs deleted. Outside copies are unchanged.', ['Log your weight and whether you followed your plan each day.', 'Set up your tracker']],
  ];
  for (const [what, ask, heading, text, status, screen] of deletions) {
    test(`deleting ${what}: asked first, "Cancel deletion" keeps it, "Confirm deletion" deletes`, async () => {
      await unlockedTracker({ ...emptyRecords(), dailyLogs: [day(ID(1), today())] });
      await page.press(ask);
      const confirmation = page.body().querySelector('.tracker-confirmation');
      assert.deepEqual([confirmation.querySelector('h3').textContent, confirmation.querySelector('p').textContent], [heading, text]);
      assert.equal(page.body().querySelector('.daily-entry'), null);
      assert.ok(confirmation.contains(document.activeElement), 'the question has the focus');
      await page.press('Cancel deletion');
      assert.equal(dayTexts().length, 1);
      await page.press(ask);
      await page.press('Confirm deletion');
      assert.equal(page.status(), status);
      assert.deepEqual(page.screen(), screen);
      assert.equal(page.body().querySelector('.tracker-confirmation'), null);
    });
  }

  for (const [what, ask] of deletions) {
    test(`Escape in "delete ${what}?" answers no: the tracker stays open and the asking button has the focus`, async () => {
      await unlockedTracker({ ...emptyRecords(), dailyLogs: [day(ID(1), today())] });
      if (ask === 'Delete tracker data') page.details('Privacy & storage').open = true;
      await page.press(ask);
      page.dialog().dispatchEvent(new window.Event('cancel', { cancelable: true }));
      await settle();
      assert.ok(page.dialog()?.open, 'the tracker is still open');
      assert.equal(page.body().querySelector('.tracker-confirmation'), null);
      assert.equal(dayTexts().length, 1);
      assert.equal(document.activeElement?.textContent, ask);
      page.dialog().dispatchEvent(new window.Event('cancel', { cancelable: true }));
      assert.equal(page.dialog(), null, 'with no question open, Escape closes the tracker');
    });
  }

  // [the outcome, how it is reached]
  const outcomes = [
    ['Day saved.', async () => {
      await page.press('Add day');
      page.fill({ 'Weight (optional)': '80' });
      await page.submit('Date');
    }],
    ['Backup saved. Keep its passphrase safe. Backup files do not expire automatically.', async () => {
      const save = page.details('Save encrypted backup');
      page.fill({ 'Backup passphrase': 'backup passphrase one', 'Repeat backup passphrase': 'backup passphrase one' }, save);
      await page.submit('Backup passphrase', save);
    }],
  ];
  for (const [outcome, reach] of outcomes) {
    test(`a tracker opened anew shows no message of the last opening ("${outcome}")`, async () => {
      await unlockedTracker();
      await reach();
      assert.equal(page.status(), outcome);
      page.dialog().querySelector('.dialog-head button').click();
      await page.open();
      assert.equal(page.status(), '');
    });
  }

  test('"Lock tracker" locks and clears the open form', async () => {
    await unlockedTracker();
    await page.press('Add day');
    await page.press('Lock tracker');
    assert.equal(page.status(), LOCKED_TEXT);
    assert.deepEqual(page.screen(), ['Unlock once to use your tracker while the app is open.', 'Unlock your tracker']);
    await page.unlock();
    assert.equal(page.body().querySelector('form.daily-editor'), null, 'the form does not come back');
  });

  test('"logging-invalidated" from the back end locks the open dialog', async () => {
    await unlockedTracker();
    page.vault.lockFromOutside();
    page.desktop.emit('logging-invalidated', null);
    await settle();
    assert.equal(page.status(), LOCKED_TEXT);
    assert.deepEqual(page.screen(), ['Unlock once to use your tracker while the app is open.', 'Unlock your tracker']);
  });

  test('a busy model disables every control of the body; the dialog\'s close button still closes it', async () => {
    await unlockedTracker();
    await page.press('Add day');
    page.fill({ 'Weight (optional)': '80' });
    const release = page.vault.holdNext('save');
    await page.submit('Date');
    const controls = [...page.body().querySelectorAll('button, input, select')];
    assert.ok(controls.length > 5);
    assert.deepEqual(controls.filter((node) => !node.disabled).map((node) => node.textContent || node.type), []);
    assert.equal(page.button('Saving…')?.type, 'submit');
    const close = page.dialog().querySelector('.dialog-head button');
    assert.equal(close.disabled, false);
    close.click();
    assert.equal(page.dialog(), null);
    release();
    await settle();
  });

  test('a redraw keeps open disclosures and what the day form holds', async () => {
    await unlockedTracker();
    page.details('Privacy & storage').open = true;
    await page.press('Add day');
    page.fill({ 'Weight (optional)': '81', 'Followed your fasting plan?': 'yes' });
    await page.press('Choose encrypted backup');
    assert.equal(page.status(), 'No backup selected.');
    assert.equal(page.details('Privacy & storage').open, true);
    assert.equal(page.details('Backup and recovery').open, false);
    assert.deepEqual([page.control('Weight (optional)').value, page.control('Followed your fasting plan?').value], ['81', 'yes']);
  });

  test('closing does not lock: the next opening shows the days at once', async () => {
    await unlockedTracker({ ...emptyRecords(), dailyLogs: [day(ID(1), today())] });
    await page.press('Back to clock');
    assert.equal(page.dialog(), null);
    const sent = page.vault.requests.length;
    page.handle.open();
    assert.equal(dayTexts().length, 1);
    await settle();
    assert.equal(page.vault.requests.length, sent);
  });
});

describe('"Backup and recovery"', () => {
  async function exported(secret = 'backup passphrase one') {
    await unlockedTracker({ ...emptyRecords(), dailyLogs: [day(ID(1), today())] });
    const save = page.details('Save encrypted backup');
    page.fill({ 'Backup passphrase': secret, 'Repeat backup passphrase': secret }, save);
    await page.submit('Backup passphrase', save);
  }

  test('"Save encrypted backup" exports and saves the file', async () => {
    await exported();
    assert.equal(page.status(), 'Backup saved. Keep its passphrase safe. Backup files do not expire automatically.');
    assert.equal(page.vault.savedFiles.length, 1);
    assert.deepEqual(page.vault.ops().slice(-1), ['export']);
  });

  // [form, what is typed, error]
  const refusals = [
    ['Save encrypted backup', { 'Backup passphrase': 'short', 'Repeat backup passphrase': 'short' }, 'Use at least 12 characters, including something other than spaces.'],
    ['Save encrypted backup', { 'Backup passphrase': ' '.repeat(12), 'Repeat backup passphrase': ' '.repeat(12) }, 'Use at least 12 characters, including something other than spaces.'],
    ['Save encrypted backup', { 'Backup passphrase': 'é'.repeat(513), 'Repeat backup passphrase': 'é'.repeat(513) }, 'Passphrase is too long. Use a shorter one.'],
    ['Save encrypted backup', { 'Backup passphrase': PASSPHRASE, 'Repeat backup passphrase': 'something else here' }, 'The passphrases do not match.'],
    ['Change passphrase', { 'Current passphrase': PASSPHRASE, 'New passphrase': 'new passphrase two', 'Repeat new passphrase': 'new passphrase 2' }, 'The passphrases do not match.'],
  ];
  for (const [form, typed, error] of refusals) {
    test(`"${form}" refuses ${JSON.stringify(Object.values(typed)[0]).slice(0, 30)}…: ${error}`, async () => {
      await unlockedTracker();
      const scope = page.details(form);
      page.fill(typed, scope);
      await page.submit(Object.keys(typed).at(-1), scope);
      assert.deepEqual(page.errors(), [error]);
      assert.deepEqual(page.vault.ops(), ['lock', 'unlock']);
    });
  }

  test('"Change passphrase": the new one unlocks afterwards', async () => {
    await unlockedTracker();
    const scope = page.details('Change passphrase');
    assert.deepEqual([...scope.querySelectorAll('.field-label')].map((node) => node.textContent), ['Current passphrase', 'New passphrase', 'Repeat new passphrase']);
    page.fill({ 'Current passphrase': PASSPHRASE, 'New passphrase': 'new passphrase two', 'Repeat new passphrase': 'new passphrase two' }, scope);
    await page.submit('New passphrase', scope);
    assert.equal(page.status(), 'Passphrase changed. Existing backup passphrases are unchanged.');
    assert.equal(page.vault.log.secret, 'new passphrase two');
  });

  test('choose, preview and restore a backup', async () => {
    await exported();
    const file = page.vault.savedFiles[0];
    await page.press('Delete day');
    await page.press('Confirm deletion');
    page.vault.fileToRead = file;
    await page.press('Choose encrypted backup');
    assert.equal(page.status(), 'Backup selected. Enter its passphrase to preview it.', 'unlocked already');
    const section = page.details('Backup and recovery');
    assert.equal(section.open, true);
    assert.ok([...section.children].some((node) => node.textContent === 'An encrypted backup is selected.'));
    const preview = page.details('Preview encrypted backup');
    page.fill({ 'Backup passphrase': 'backup passphrase one' }, preview);
    await page.submit('Backup passphrase', preview);
    assert.equal(page.status(), 'Backup verified. Review before replacing your logs.');
    assert.ok([...section.ownerDocument.querySelectorAll('.logging-body h3')].some((node) => node.textContent === 'Replace local logs?'));
    assert.ok(page.body().textContent.includes('Replaces your tracker with 1 entry. Clock settings are kept.'));
    await page.press('Replace local logs from backup');
    assert.equal(page.status(), 'Local logs replaced from the encrypted backup. Clock settings are unchanged.');
    assert.equal(dayTexts().length, 1);
    assert.equal(page.button('Cancel backup restore'), undefined, 'the backup is used up');
  });

  test('Escape in "Replace local logs?" answers no: the backup is dropped, the tracker stays open', async () => {
    await exported();
    page.vault.fileToRead = page.vault.savedFiles[0];
    await page.press('Choose encrypted backup');
    const preview = page.details('Preview encrypted backup');
    page.fill({ 'Backup passphrase': 'backup passphrase one' }, preview);
    await page.submit('Backup passphrase', preview);
    assert.ok(page.button('Replace local logs from backup'));
    page.dialog().dispatchEvent(new window.Event('cancel', { cancelable: true }));
    await settle();
    assert.ok(page.dialog()?.open);
    assert.equal(page.button('Replace local logs from backup'), undefined);
    assert.equal(page.button('Cancel backup restore'), undefined);
    assert.equal(document.activeElement?.textContent, 'Choose encrypted backup');
    assert.equal(dayTexts().length, 1, 'nothing was replaced');
  });

  test('a backup chosen while locked is previewed after unlocking', async () => {
    page = await openTracker(withLog());
    await page.open();
    page.vault.fileToRead = 'QUJD';
    await page.press('Choose encrypted backup');
    assert.equal(page.details('Preview encrypted backup'), undefined);
    await page.unlock();
    assert.ok(page.details('Preview encrypted backup'));
  });

  test('"Cancel backup restore", or closing the dialog, drops the chosen backup', async () => {
    page = await openTracker(withLog());
    await page.open();
    page.vault.fileToRead = 'QUJD';
    await page.press('Choose encrypted backup');
    await page.press('Cancel backup restore');
    assert.equal(page.button('Cancel backup restore'), undefined);
    await page.press('Choose encrypted backup');
    await page.press('Back to clock');
    await page.open();
    assert.equal(page.button('Cancel backup restore'), undefined);
  });

  // [entries, sessions, expired, text]
  for (const [entries, sessions, expired, text] of [
    [1, 0, 0, 'Replaces your tracker with 1 entry. Clock settings are kept.'],
    [1, 1, 0, 'Replaces your tracker with 1 entry and 1 earlier recordings. Clock settings are kept.'],
    [0, 3, 2, 'Replaces your tracker with 0 entries and 3 earlier recordings. Skips 2 expired records. Clock settings are kept.'],
    [2, 0, 1, 'Replaces your tracker with 2 entries. Skips 1 expired record. Clock settings are kept.'],
  ]) {
    test(`the preview of ${entries} entries, ${sessions} sessions and ${expired} expired`, () => {
      assert.equal(previewText({ entries, sessions, expired, token: ID(1), active: false }), text);
    });
  }
});

test('formatLogDate shows the stored day whatever the zone', () => {
  assert.equal(formatLogDate('2024-06-15'), 'Jun 15, 2024');
  assert.equal(formatLogDate('2024-01-01'), 'Jan 1, 2024');
});
