// The page's start-up against a fake back end behind the page bridge: its
// order, what stops it, the heartbeat and the reminder reset on store changes.
import assert from 'node:assert/strict';
import { afterEach, describe, test } from 'node:test';
import { mountApp } from '../../web/src/app/mount-app.js';
import { startPage } from '../../web/src/startup/start-page.js';
import { installDom } from './support/dom-env.js';
import { FakeDesktop } from './support/fake-desktop.js';
import { ManualClock } from './support/page-fakes.js';
import { document as storedDocument } from './fixtures/documents.js';

const onDemand = {
  logging: () => import('../../web/src/logging/desktop-logging.js'),
  updates: () => import('../../web/src/updates/desktop-updater.js'),
};

let dom;
let started;
afterEach(async () => {
  started?.dispose();
  started = undefined;
  await dom?.uninstall();
});

/** A page with an #app element (unless `withRoot` is false) and the fake back end as its bridge. */
function preparePage({ withRoot = true, stored = storedDocument(), desktop: options = {}, modules = onDemand } = {}) {
  dom = installDom();
  if (withRoot) {
    const root = document.createElement('div');
    root.id = 'app';
    document.body.append(root);
  }
  const desktop = new FakeDesktop(options).install(dom.window);
  if (stored) desktop.state.store(stored);
  // Behind the real clock, which the heartbeat reads, so it never looks like the clock went back.
  const clock = new ManualClock(Date.now() - 5000);
  const start = () => startPage({
    loadModule: (name) => modules[name](),
    createAudioContext: () => { throw new Error('no audio in tests'); },
    mount: (root, store, adapter) => mountApp(root, store, adapter, {
      now: clock.now, setInterval: clock.setInterval, clearInterval: clock.clearInterval, zone: () => 'Europe/Berlin',
    }),
  });
  return { desktop, clock, start };
}

const settle = () => new Promise((resolve) => setImmediate(resolve));
const app = () => document.getElementById('app');
const plans = (desktop) => desktop.called('replace_reminders').map((call) => call.args);

describe('start-up', () => {
  test('runs its steps in order and mounts the clock', async () => {
    const { desktop, start } = preparePage();
    started = await start();
    assert.deepEqual(desktop.calls.map((call) => call.command),
      ['desktop_options', 'system_time_zone', 'plugin:event|listen', 'desktop_update', 'plugin:event|listen', 'read_state', 'plugin:event|listen']);
    assert.deepEqual(desktop.called('desktop_update')[0].args, { request: { op: 'status' } });
    assert.deepEqual(desktop.called('plugin:event|listen').map((call) => call.args.event), ['logging-invalidated', 'desktop-update-state', 'clock-heartbeat']);
    assert.ok(app().querySelector('.clock-view'));
    assert.equal(started.adapter.surface, 'desktop');
    assert.deepEqual(Object.keys(started.adapter.logging).sort(), ['open', 'prepareReset', 'prepareUpdate']);
    assert.deepEqual(Object.keys(started.adapter.desktop.updates), ['open', 'currentVersion']);
    assert.deepEqual(started.adapter.desktop.options, desktop.options);
  });

  test('About names the version that the back end reports', async () => {
    const { start } = preparePage({ desktop: { version: '2.4.0-rc.1' } });
    started = await start();
    [...document.querySelectorAll('button')].find((node) => node.textContent === 'About & safety').click();
    const dialog = document.querySelector('dialog');
    assert.equal(dialog.querySelector('.dialog-head h2').textContent, 'About your clock');
    assert.deepEqual([...dialog.querySelectorAll('p.small.muted')].map((node) => node.textContent), ['Version 2.4.0-rc.1']);
  });

  test('a refused first update status leaves #app empty', async () => {
    const { desktop, start } = preparePage();
    desktop.refuse('desktop_update', 'unavailable');
    assert.equal(await start(), null);
    assert.equal(app().childNodes.length, 0);
    assert.equal(desktop.called('read_state').length, 0);
    assert.deepEqual(desktop.called('plugin:event|listen').map((call) => call.args.event), ['logging-invalidated']);
  });

  test('stops with "Application root missing." when there is no #app', async () => {
    const { start } = preparePage({ withRoot: false });
    await assert.rejects(start(), { message: 'Application root missing.' });
  });

  test('refused options keep all off and a refused zone plans for the web view\'s zone', async () => {
    const { desktop, start } = preparePage();
    desktop.refuse('desktop_options');
    desktop.refuse('system_time_zone');
    started = await start();
    assert.deepEqual(started.adapter.desktop.options, { background: false, notifications: false, autostart: false });
    assert.equal(started.planner.state.reminderZone, Intl.DateTimeFormat().resolvedOptions().timeZone);
  });

  test('the heartbeat re-plans for a new zone at once, and an empty zone is refused and reported', async () => {
    const { desktop, clock, start } = preparePage();
    started = await start();
    clock.advance(1000);
    await started.planner.state.reminderChain;
    const first = plans(desktop).length;
    assert.ok(first >= 1);
    assert.equal(plans(desktop).at(-1).zone, 'Europe/Berlin');
    assert.ok(plans(desktop).at(-1).items.length > 0);

    desktop.emit('clock-heartbeat', 'Europe/Berlin');
    await started.planner.state.reminderChain;
    assert.equal(plans(desktop).length, first, 'the same zone within the hour changes nothing');

    desktop.emit('clock-heartbeat', 'Asia/Tokyo');
    await started.planner.state.reminderChain;
    assert.equal(plans(desktop).length, first + 1);
    assert.equal(plans(desktop).at(-1).zone, 'Asia/Tokyo');

    desktop.emit('clock-heartbeat', '');
    assert.equal(await started.planner.state.reminderChain, false);
    await settle();
    assert.equal(document.querySelector('.message').textContent,
      'Background reminders unavailable. Keep the clock open and check notification settings.');
  });

  test('a store change withdraws the plan for the web view\'s zone, and the next tick plans again', async () => {
    const { desktop, clock, start } = preparePage();
    started = await start();
    clock.advance(1000);
    await started.planner.state.reminderChain;
    const before = plans(desktop).length;

    await started.store.update((preferences) => ({ ...preferences, display: { ...preferences.display, theme: 'dark' } }));
    await started.planner.state.reminderChain;
    const withdrawals = plans(desktop).slice(before);
    assert.ok(withdrawals.length >= 1);
    for (const plan of withdrawals) assert.deepEqual(plan, { items: [], zone: Intl.DateTimeFormat().resolvedOptions().timeZone });

    clock.advance(1000);
    await started.planner.state.reminderChain;
    assert.ok(plans(desktop).at(-1).items.length > 0);
    assert.equal(plans(desktop).at(-1).zone, 'Europe/Berlin');
  });

  test('a successful reset turns the page\'s desktop options off', async () => {
    const { start } = preparePage();
    started = await start();
    assert.equal(started.adapter.desktop.options.notifications, true);
    assert.equal(await started.store.forget(), true);
    assert.deepEqual(started.adapter.desktop.options, { background: false, notifications: false, autostart: false });
  });

  describe('canInstall, handed to the update module', () => {
    // [case, the store's saving state, the tracker's prepareUpdate (none: no such member), answer, tracker asked]
    const cases = [
      ['while saving', 'saving', async () => true, false, false],
      ['after a failed save', 'failed', async () => true, false, false],
      ['while saving is unavailable', 'protected', async () => true, false, false],
      ['saved, the tracker ready', 'saved', async () => true, true, true],
      ['saved, the tracker not ready', 'saved', async () => false, false, true],
      ['nothing stored yet, the tracker not ready', 'session-only', async () => false, false, true],
      ['saved, a tracker without prepareUpdate', 'saved', undefined, true, false],
    ];
    for (const [name, saving, prepareUpdate, answer, trackerAsked] of cases) {
      test(name, async () => {
        let canInstall;
        let asked = 0;
        const modules = {
          logging: async () => ({
            createDesktopLogging: async () => ({
              open() {},
              prepareReset: async () => true,
              ...(prepareUpdate && { prepareUpdate: () => { asked += 1; return prepareUpdate(); } }),
            }),
          }),
          updates: async () => ({
            createDesktopUpdater: async (given) => {
              canInstall = given;
              return { open() {} };
            },
          }),
        };
        const { start } = preparePage({ modules });
        started = await start();
        started.store.saving = saving;
        assert.equal(await canInstall(), answer);
        assert.equal(asked > 0, trackerAsked);
      });
    }
  });
});
