// The "Desktop" section of the settings view with the real adapter on a fake
// back end: the three options (with the notification permission on the way),
// the update dialog and quitting.
import assert from 'node:assert/strict';
import { afterEach, describe, test } from 'node:test';
import { openSettings } from './support/settings-page.js';

let page;
afterEach(async () => {
  await page?.close();
  page = undefined;
});

const ALL_OFF = { background: false, notifications: false, autostart: false };
const UPDATED = 'Desktop setting updated.';
const REFUSED = 'This desktop setting could not be changed.';
const NO_SERVICE = 'Desktop notifications need a notification service, and this desktop is not running one. The clock works without it.';
const checked = () => ['background', 'notifications', 'autostart'].map((id) => document.getElementById(id).checked);
const sent = () => page.desktop.called('set_desktop_options').map((call) => call.args.options);

describe('the desktop options', () => {
  test('show what the adapter holds, labelled, with the note and the closed "Reminder details"', async () => {
    page = await openSettings({ options: { background: true, notifications: false, autostart: true } });
    assert.deepEqual(checked(), [true, false, true]);
    const section = [...document.querySelectorAll('main section')].at(-1);
    assert.deepEqual([...section.querySelectorAll('.field')].map((node) => [node.querySelector('input').type, node.textContent]), [
      ['checkbox', 'Keep running after closing the window'],
      ['checkbox', 'Desktop notifications'],
      ['checkbox', 'Launch at sign-in'],
    ]);
    assert.equal(section.querySelector(':scope > p.small.muted').textContent, 'Alerts may appear on your lock screen. Quit or sleep stops reminders.');
    assert.equal(section.querySelector('details > p.small.muted').textContent,
      'Open the clock at least weekly and after travel to refresh reminders. System permissions and Do Not Disturb can silence them. Resetting app data also clears these choices.');
  });

  // [case, how the back end is set up, the box, the message, whether it is sent, the boxes after the rebuild]
  const cases = [
    ['keep running turned on', () => {}, 'background', UPDATED, true, [true, false, false]],
    ['launch at sign-in refused by the back end', (desktop) => desktop.refuse('set_desktop_options'), 'autostart', REFUSED, true, [false, false, false]],
    ['notifications with permission', () => {}, 'notifications', UPDATED, true, [false, true, false]],
    ['notifications without a notification service', (desktop) => { desktop.notificationsGranted = false; }, 'notifications', NO_SERVICE, false, [false, false, false]],
  ];
  for (const [why, prepare, id, message, isSent, after] of cases) {
    test(`${why}: "${message}"`, async () => {
      page = await openSettings();
      prepare(page.desktop);
      await page.change(`#${id}`, true);
      assert.equal(page.status(), message);
      assert.equal(page.desktop.called('set_desktop_options').length, isSent ? 1 : 0);
      if (isSent) assert.deepEqual(sent()[0], { ...ALL_OFF, [id]: true });
      assert.deepEqual(checked(), after);
      assert.deepEqual(page.adapter.desktop.options, Object.fromEntries(['background', 'notifications', 'autostart'].map((key, index) => [key, after[index]])));
    });
  }

  test('each change starts from the options as they are when it runs', async () => {
    page = await openSettings();
    await page.change('#background', true);
    await page.change('#autostart', true);
    await page.change('#background', false);
    assert.deepEqual(sent(), [
      { background: true, notifications: false, autostart: false },
      { background: true, notifications: false, autostart: true },
      { background: false, notifications: false, autostart: true },
    ]);
    assert.deepEqual(checked(), [false, false, true]);
  });

  test('the outcome is shown even when the store has a notice of its own', async () => {
    page = await openSettings();
    page.store.message = 'Settings updated from another window.';
    page.desktop.refuse('set_desktop_options');
    await page.change('#background', true);
    assert.equal(page.status(), REFUSED);
  });
});

describe('updates and quitting', () => {
  test('"Check for updates" opens the update dialog', async () => {
    let opened = 0;
    page = await openSettings({ updates: { open: () => { opened += 1; } } });
    const button = page.button('Check for updates');
    assert.equal(button.className, 'button secondary');
    await page.press('Check for updates');
    assert.equal(opened, 1);
  });

  test('without an updater there is no "Check for updates"', async () => {
    page = await openSettings({ updates: null });
    assert.equal(page.button('Check for updates'), undefined);
    assert.ok(page.button('Quit app'));
  });

  for (const [why, prepare] of [['accepted', () => {}], ['refused', (desktop) => desktop.refuse('quit_app', 'failed')]]) {
    test(`"Quit app" sends quit_app and nothing depends on the answer (${why})`, async () => {
      page = await openSettings();
      prepare(page.desktop);
      await page.press('Quit app');
      assert.equal(page.desktop.called('quit_app').length, 1);
      assert.equal(page.status(), '');
    });
  }
});
