// The tracker's handle as the rest of the page uses it: the start-up's
// question before an update, the settings view's question before a reset, and
// the locks from the back end's "logging-invalidated" and the page's hiding.
import assert from 'node:assert/strict';
import { afterEach, describe, test } from 'node:test';
import { PASSPHRASE, emptyRecords, openTracker, settle } from './support/tracker-page.js';
import { openSettings } from './support/settings-page.js';

let page;
afterEach(async () => {
  await page?.close();
  page = undefined;
});

const withLog = { log: { secret: PASSPHRASE, records: emptyRecords() } };

async function unlockedHandle() {
  page = await openTracker(withLog);
  await page.open();
  await page.unlock();
  assert.equal(page.status(), 'Tracker unlocked.');
}

describe('prepareReset', () => {
  // [case, stored log, how the vault answers "status", answer]
  const cases = [
    ['no log', null, null, true],
    ['a locked log', withLog.log, null, false],
    ['a rejected status request', null, (reply) => { throw 'unavailable'; }, false],
    ['a status reply that fails the page\'s checks', null, (reply) => ({ ...reply, lease: 'x' }), false],
    ['a status reply that claims "unlocked"', null, (reply) => ({ ...reply, state: 'unlocked' }), false],
  ];
  for (const [why, log, tamper, answer] of cases) {
    test(`${why}: ${answer}`, async () => {
      page = await openTracker({ log });
      if (tamper) page.vault.tamper = (op, reply) => (op === 'status' ? tamper(reply) : reply);
      assert.equal(await page.handle.prepareReset(), answer);
      assert.deepEqual(page.vault.ops(), ['status']);
    });
  }

  test('asks the back end beside a request in flight, and leaves the dialog as it is', async () => {
    await unlockedHandle();
    const release = page.vault.holdNext('save');
    await page.press('Add day');
    page.fill({ 'Weight (optional)': '80' });
    await page.submit('Date');
    assert.equal(await page.handle.prepareReset(), false);
    assert.equal(page.status(), '');
    assert.ok(page.button('Saving…'));
    release();
    await settle();
    assert.equal(page.status(), 'Day saved.');
  });
});

describe('prepareUpdate', () => {
  test('locks an unlocked tracker and answers true', async () => {
    await unlockedHandle();
    assert.equal(await page.handle.prepareUpdate(), true);
    assert.equal(page.vault.ops().at(-1), 'lock');
    assert.equal(page.status(), 'Logs locked; unsaved forms cleared.');
  });

  test('answers false at once while a request is in flight, without locking', async () => {
    await unlockedHandle();
    const release = page.vault.holdNext('save');
    await page.press('Add day');
    page.fill({ 'Weight (optional)': '80' });
    await page.submit('Date');
    assert.equal(await page.handle.prepareUpdate(), false);
    release();
    await settle();
    assert.deepEqual(page.vault.ops().slice(-1), ['save']);
  });

  test('answers true after a lock that failed: the records are gone from the page already', async () => {
    await unlockedHandle();
    page.vault.failNext('lock', 'failed');
    assert.equal(await page.handle.prepareUpdate(), true);
  });
});

describe('a page that cannot listen to "logging-invalidated"', () => {
  test('keeps the tracker unavailable and asks the back end nothing; reset stays blocked', async () => {
    page = await openTracker({ ...withLog, prepare: (desktop) => desktop.refuse('plugin:event|listen', 'Command plugin:event|listen not allowed by ACL') });
    await page.open();
    assert.deepEqual(page.screen(), ['Could not open your log.']);
    assert.equal(page.status(), 'Logs are unavailable. Existing data is unchanged.');
    assert.equal(await page.handle.prepareReset(), false);
    assert.equal(await page.handle.prepareUpdate(), true);
    assert.deepEqual(page.desktop.called('logging_request'), []);
  });
});

describe('locks from outside the dialog', () => {
  test('"logging-invalidated" locks the tracker even with the dialog closed', async () => {
    await unlockedHandle();
    await page.press('Back to clock');
    page.vault.lockFromOutside();
    page.desktop.emit('logging-invalidated', null);
    await settle();
    assert.equal(page.vault.ops().at(-1), 'lock');
    await page.open();
    assert.deepEqual(page.screen(), ['Unlock once to use your tracker while the app is open.', 'Unlock your tracker']);
  });

  test('the page\'s "pagehide" locks the tracker', async () => {
    await unlockedHandle();
    window.dispatchEvent(new page.dom.window.Event('pagehide'));
    await settle();
    assert.equal(page.vault.ops().at(-1), 'lock');
    assert.equal(page.status(), 'Logs locked; unsaved forms cleared.');
  });
});

describe('the tracker in the page', () => {
  let settings;
  afterEach(async () => {
    await settings?.close();
    settings = undefined;
  });

  test('"Reset clock" with a private log present says to delete the logs first, and asks nothing', async () => {
    settings = await openSettings({
      prepare: (desktop) => {
        desktop.vault.log = structuredClone(withLog.log);
        // What the back end answers a clear while a log exists.
        desktop.state.loggingActive = true;
      },
    });
    await settings.press('Reset clock');
    assert.equal(settings.status(), 'Delete your logs in Fasting tracker before resetting. If the tracker is unavailable, reset stays blocked to protect your records.');
    assert.equal(document.querySelector('dialog'), null);
    assert.equal(settings.desktop.called('clear_state').length, 0);
  });

  test('"Open Fasting tracker" in the settings and "Fasting tracker" in the navigation open the dialog', async () => {
    settings = await openSettings();
    await settings.press('Open Fasting tracker');
    assert.equal(settings.dialog()?.querySelector('h2').textContent, 'Fasting tracker');
    await settings.press('Back to clock');
    assert.equal(settings.dialog(), null);
    [...document.querySelectorAll('.nav-button')].find((node) => node.textContent === 'Fasting tracker').click();
    await settle();
    assert.ok(settings.dialog()?.querySelector('.logging-body form'), 'the set-up screen');
  });
});
