// The store's notices in the status line, with the real shell and store on a
// fake back end: each notice shows for the change that caused it, a later
// successful save withdraws a failure notice, and no rebuild brings an old
// notice back over a newer message.
import assert from 'node:assert/strict';
import { afterEach, describe, test } from 'node:test';
import { document as storedDocument } from './fixtures/documents.js';
import { openSettings, settle } from './support/settings-page.js';

// The store's notices, as the user reads them.
const STORE_TEXTS = {
  updatedElsewhere: 'Settings updated from another window.',
  editLost: 'Another window changed your settings. Your last edit was not saved. Review and try again.',
  saveFailed: 'Could not save. Previous settings are kept. Retry or save a backup.',
};

let page;
afterEach(async () => {
  await page?.close();
  page = undefined;
});

const ZONE_MESSAGE = 'Your window now follows America/New York. Recorded entries keep their original zone.';

// What makes the store set a notice.
const NOTICES = {
  async 'a failed save'() {
    page.desktop.state.failNext('commit_state', 'failed');
    await page.change('#theme', 'dark');
    return STORE_TEXTS.saveFailed;
  },
  async 'an edit lost to another window'() {
    page.desktop.state.store(storedDocument());
    await page.change('#theme', 'dark');
    return STORE_TEXTS.editLost;
  },
  async 'settings read from another window'() {
    page.desktop.state.store(storedDocument());
    document.dispatchEvent(new page.dom.window.Event('visibilitychange'));
    await settle();
    return STORE_TEXTS.updatedElsewhere;
  },
};

// What follows it, and what the status line then shows: a text, or the
// notice itself (null).
const FOLLOWING = {
  '"Retry saving"': [() => page.press('Retry saving'), { 'a failed save': '' }],
  'an edit that saves': [() => page.change('#format', '24-hour'),
    { 'a failed save': '', 'an edit lost to another window': '', 'settings read from another window': null }],
  'a zone change, whose write saves': [async () => {
    page.zone.value = 'America/New_York';
    page.clock.advance(1000);
    await settle();
  }, { 'a failed save': ZONE_MESSAGE, 'an edit lost to another window': ZONE_MESSAGE, 'settings read from another window': ZONE_MESSAGE }],
  // An action's outcome ends with the next action in the view.
  'a desktop message, then an edit that saves': [async () => {
    await page.change('#background', true);
    assert.equal(page.status(), 'Desktop setting updated.');
    await page.change('#format', '24-hour');
  }, { 'a failed save': '', 'an edit lost to another window': '', 'settings read from another window': '' }],
  'a desktop message, then "Enable sound"': [async () => {
    await page.change('#background', true);
    await page.press('Enable sound');
  }, { 'a failed save': '', 'an edit lost to another window': '', 'settings read from another window': '' }],
};

describe('notices in the status line', () => {
  for (const [followingName, [follow, outcomes]] of Object.entries(FOLLOWING)) {
    for (const [noticeName, expected] of Object.entries(outcomes)) {
      test(`${noticeName}, then ${followingName}`, async () => {
        page = await openSettings();
        const notice = await NOTICES[noticeName]();
        assert.equal(page.status(), notice, 'the notice shows for its change');
        await follow();
        assert.equal(page.status(), expected ?? notice);
        // Rebuilds of the view bring nothing back.
        page.store.changed();
        assert.equal(page.status(), expected ?? notice);
      });
    }
  }

  test('the same failure twice shows twice', async () => {
    page = await openSettings();
    await NOTICES['a failed save']();
    window.dispatchEvent(new page.dom.window.Event('online'));
    assert.equal(page.status(), 'Back online. Your settings remain on this device.');
    page.desktop.state.failNext('commit_state', 'failed');
    await page.press('Retry saving');
    assert.equal(page.status(), STORE_TEXTS.saveFailed);
  });

  test('a withdrawn notice leaves a newer message alone', async () => {
    page = await openSettings();
    await NOTICES['a failed save']();
    window.dispatchEvent(new page.dom.window.Event('offline'));
    await page.press('Retry saving');
    assert.equal(page.status(), 'You are offline. The clock keeps working on this device.');
  });
});
