// The app shell under happy-dom: its timers on a hand-moved clock, the zone
// watch, the reminder notice, the wall view, the leave-page guard and what
// survives a re-render.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { afterEach, describe, test } from 'node:test';
import { mountApp } from '../../web/src/app/mount-app.js';
import { formatTime } from '../../web/src/clock/time-format.js';
import * as appViews from '../../web/src/app/views.js';
import { element } from '../../web/src/dom/index.js';
import { installDom } from './support/dom-env.js';
import { FakeStore, ManualClock, fakeAdapter } from './support/page-fakes.js';
import { preferences as storedPreferences } from './fixtures/documents.js';

let dom;
let dispose;
afterEach(async () => {
  dispose?.();
  dispose = undefined;
  await dom?.uninstall();
});

const NOW = Date.parse('2024-06-15T12:00:00Z');

/** The page's visibility as the web view reports it, from now on. */
function showPage(state) {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
}

/** A mounted shell; `zone.value` is what the web view reports. */
function mountShell({ preferences = storedPreferences({ lastKnownTimeZone: 'Europe/Berlin' }), saving = 'saved', adapter = fakeAdapter(), views, visibility } = {}) {
  dom = installDom();
  if (visibility) showPage(visibility);
  document.body.append(element('div', '', ''));
  const root = document.body.firstChild;
  const clock = new ManualClock(NOW);
  const zone = { value: 'Europe/Berlin' };
  const store = new FakeStore(preferences, { saving });
  dispose = mountApp(root, store, adapter, {
    now: clock.now, setInterval: clock.setInterval, clearInterval: clock.clearInterval,
    zone: () => zone.value, ...(views ? { views } : {}),
  });
  const status = () => document.querySelector('.message');
  const notice = () => document.querySelector('.reminder-notice');
  const press = (label) => [...document.querySelectorAll('button')].find((node) => node.textContent === label).click();
  return { root, clock, zone, store, adapter, status, notice, press };
}

const themeSheet = await readFile(new URL('../../web/src/styles/theme.css', import.meta.url), 'utf8');

/** The desktop switching its dark style, as the web view reports it. */
function systemPrefers(colorScheme) {
  dom.window.happyDOM.settings.device.prefersColorScheme = colorScheme;
  dom.window.dispatchEvent(new dom.window.Event('resize'));
}

const remindAt = (atMs) => new dom.window.CustomEvent('clock-reminder', { detail: { kind: 'eating-start', atMs, id: 'x' } });
const settle = () => new Promise((resolve) => setImmediate(resolve));

describe('the app shell', () => {
  test('builds the frame in order and shows the clock', () => {
    const { root } = mountShell();
    const named = (nodes) => [...nodes].map((node) => node.tagName.toLowerCase() + (node.className ? `.${node.className}` : ''));
    assert.deepEqual(named(root.children), ['div.page-scroll', 'div.message', 'section.reminder-notice']);
    assert.deepEqual(named(root.firstElementChild.children), ['a.skip-link', 'header.site-header', 'main', 'footer.site-footer']);
    assert.equal(document.querySelector('.message').getAttribute('role'), 'status');
    assert.deepEqual([...document.querySelectorAll('.nav-button')].map((node) => [node.textContent, node.getAttribute('aria-current')]),
      [['Clock', 'page'], ['Fasting tracker', null], ['Settings', 'false'], ['Privacy', null]]);
    assert.ok(document.querySelector('main#main .clock-view'));
    assert.equal(document.querySelector('.message').hidden, true);
    assert.equal(document.documentElement.dataset.theme, 'light');
  });

  test('ticks once a second and prunes once a minute until disposed', () => {
    const { clock, adapter, store } = mountShell();
    clock.advance(999);
    assert.equal(adapter.count('tick'), 0, 'the first tick comes a second after mounting');
    clock.advance(60_001);
    assert.equal(adapter.count('tick'), 61);
    assert.deepEqual(adapter.calls.at(-1), ['tick', NOW + 61_000, 'Europe/Berlin']);
    assert.equal(store.calls.filter((call) => call === 'prune').length, 1);
    dispose();
    dispose = undefined;
    clock.advance(5000);
    assert.equal(adapter.count('tick'), 61);
  });

  test('a zone change shows the message, resets the reminders and records the zone, also on the way back', async () => {
    const { clock, zone, store, adapter, status } = mountShell();
    zone.value = 'America/New_York';
    clock.advance(1000);
    await settle();
    assert.equal(status().textContent, 'Your window now follows America/New York. Recorded entries keep their original zone.');
    assert.equal(status().hidden, false);
    assert.equal(store.preferences.lastKnownTimeZone, 'America/New_York');
    const resets = adapter.count('resetReminders');
    assert.ok(resets >= 1);
    assert.ok(document.querySelector('.zone-label').textContent.startsWith('America/New York'));

    clock.advance(3000);
    assert.equal(store.updates, 1, 'acted on once');
    zone.value = 'Europe/Berlin';
    clock.advance(1000);
    await settle();
    assert.match(status().textContent, /follows Europe\/Berlin\./);
    assert.equal(store.preferences.lastKnownTimeZone, 'Europe/Berlin');
  });

  test('a stored zone other than the web view\'s gives the message on the first tick', () => {
    const { clock, status } = mountShell({ preferences: storedPreferences({ lastKnownTimeZone: 'Asia/Tokyo' }) });
    assert.equal(status().hidden, true);
    clock.advance(1000);
    assert.match(status().textContent, /follows Europe\/Berlin\./);
  });

  test('a zone the page cannot use is announced but never recorded', async () => {
    for (const reported of ['+05:30', 'Etc/Unknown']) {
      const { clock, zone, store, adapter, status } = mountShell();
      zone.value = reported;
      clock.advance(1000);
      await settle();
      assert.match(status().textContent, /^Your window now follows /);
      assert.ok(adapter.count('resetReminders') >= 1);
      assert.equal(store.preferences.lastKnownTimeZone, 'Europe/Berlin', reported);
      assert.equal(store.updates, 0, 'nothing to write');
      dispose();
      dispose = undefined;
      await dom.uninstall();
      dom = undefined;
    }
  });

  test('applying a schedule keeps "enabled", records only a usable zone and returns the focus to the edit button', async () => {
    const chosen = { schemaVersion: 1, eatingStart: '08:00', eatingEnd: '16:00', timeZonePolicy: 'follow-device', enabled: true };
    const paused = storedPreferences({ lastKnownTimeZone: 'Europe/Berlin' });
    paused.schedule.enabled = false;
    // [reported zone, recorded zone]
    for (const [reported, recorded] of [['Asia/Tokyo', 'Asia/Tokyo'], ['+05:30', 'Europe/Berlin']]) {
      let applied;
      const views = { ...appViews, openScheduleSetup: ({ apply }) => { applied = apply(chosen); } };
      const { clock, zone, store, adapter, press } = mountShell({ preferences: paused, views });
      zone.value = reported;
      clock.advance(1000);
      await settle();
      const resetsBefore = adapter.count('resetReminders');
      store.addEventListener('change', () => adapter.calls.push(['stored']), { once: true });
      press('Edit window');
      await applied;
      assert.deepEqual(adapter.calls.slice(-2).map((call) => call[0]), ['resetReminders', 'stored']);
      assert.ok(adapter.count('resetReminders') > resetsBefore);
      assert.deepEqual(store.preferences.schedule, { ...chosen, enabled: false });
      assert.equal(store.preferences.lastKnownTimeZone, recorded, reported);
      assert.equal(document.activeElement.dataset.action, 'edit');
      dispose();
      dispose = undefined;
      await dom.uninstall();
      dom = undefined;
    }
  });

  test('the reminder notice hides a minute after its time, on dismissal and on a store change', async () => {
    const { clock, store, notice, press } = mountShell();
    window.dispatchEvent(remindAt(NOW + 500));
    assert.equal(notice().hidden, false);
    assert.equal(notice().querySelector('h2').textContent, 'Eating window is open');
    clock.advance(60_000);
    assert.equal(notice().hidden, false, 'still shown at T + 59.5 s');
    clock.advance(1000);
    assert.equal(notice().hidden, true, 'hidden at the first tick at or after T + 60 s');

    window.dispatchEvent(remindAt(clock.time));
    press('Dismiss reminder');
    assert.equal(notice().hidden, true);

    window.dispatchEvent(remindAt(clock.time));
    await store.update((p) => p);
    assert.equal(notice().hidden, true);
  });

  test('the wall view: full screen, dimming, Escape and the failed request', async () => {
    const { adapter, press, status } = mountShell({ adapter: fakeAdapter({ fullScreenFails: true }) });
    const body = document.body.classList;
    const escape = () => document.dispatchEvent(new dom.window.KeyboardEvent('keydown', { key: 'Escape' }));

    escape();
    assert.equal(adapter.count('exitFullScreen'), 0, 'Escape outside the wall view does nothing');
    press('\u26f6 Full-screen clock');
    await settle();
    assert.ok(body.contains('wall-view'));
    assert.equal(adapter.count('fullScreen'), 1);
    assert.equal(status().textContent, 'Clock view is on. Choose Exit clock view to return.');

    press('Dim clock');
    assert.ok(body.contains('clock-dim'));
    assert.equal(document.querySelector('.dim-wall').textContent, 'Restore brightness');
    escape();
    await settle();
    assert.ok(!body.contains('wall-view'));
    assert.ok(body.contains('clock-dim'), 'leaving keeps the dimming for next time');
    assert.equal(adapter.count('exitFullScreen'), 1);

    press('Settings');
    window.dispatchEvent(new dom.window.Event('enter-clock-view'));
    await settle();
    assert.ok(body.contains('wall-view'));
    assert.ok(document.querySelector('main .clock-view'), 'the settings view\'s button shows the clock');
    press('Exit clock view');
    assert.ok(!body.contains('wall-view'));
  });

  test('the window leaving full screen by itself ends the wall view, the focus back on its opener', async () => {
    mountShell();
    const opener = document.getElementById('full-screen-clock');
    opener.focus();
    opener.click();
    await settle();
    assert.equal(document.activeElement.id, 'exit-clock-view');
    document.dispatchEvent(new dom.window.Event('fullscreenchange'));
    assert.ok(!document.body.classList.contains('wall-view'));
    assert.equal(document.activeElement, opener);
  });

  test('asks before leaving only while a save runs or failed', () => {
    const { store } = mountShell();
    for (const [saving, asks] of [['saving', true], ['failed', true], ['saved', false], ['protected', false], ['session-only', false]]) {
      store.saving = saving;
      const event = new dom.window.Event('beforeunload', { cancelable: true });
      window.dispatchEvent(event);
      assert.equal(event.defaultPrevented, asks, saving);
    }
  });

  test('keeps the focus and the open sections across a re-render', async () => {
    const views = {
      renderSettingsView() {
        const view = element('div');
        const toggle = element('button', '', 'Toggle');
        toggle.id = 'kept';
        view.append(toggle, element('details'), element('details'));
        return view;
      },
    };
    const { store, press } = mountShell({ views });
    press('Settings');
    assert.equal(document.activeElement.id, 'main');
    document.querySelectorAll('main details')[1].open = true;
    document.getElementById('kept').focus();
    await store.update((p) => p);
    assert.equal(document.activeElement.id, 'kept');
    assert.deepEqual([...document.querySelectorAll('main details')].map((node) => node.open), [false, true]);
    assert.equal(document.querySelector('.nav-button[aria-current="page"]').textContent, 'Settings');
  });

  test('page-wide messages and the tracker entry', () => {
    const { status, adapter, press } = mountShell();
    for (const [type, text] of [
      ['online', 'Back online. Your settings remain on this device.'],
      ['offline', 'You are offline. The clock keeps working on this device.'],
      ['native-reminders-unavailable', 'Background reminders unavailable. Keep the clock open and check notification settings.'],
    ]) {
      window.dispatchEvent(new dom.window.Event(type));
      assert.equal(status().textContent, text);
    }
    press('Fasting tracker');
    assert.equal(adapter.count('logging.open'), 1);
  });

  test('with the theme "system" a switch of the system\'s dark style re-themes the page without a store change', async () => {
    for (const { theme, afterDark } of [
      { theme: 'system', afterDark: '#131f28' },
      { theme: 'dark', afterDark: '#131f28' },
      { theme: 'light', afterDark: '#f7f6f2' },
    ]) {
      const { store } = mountShell({ preferences: storedPreferences({ display: { timeFormat: '12-hour', theme } }) });
      const style = document.createElement('style');
      style.textContent = themeSheet;
      const meta = document.createElement('meta');
      meta.name = 'theme-color';
      document.head.append(style, meta);
      const writes = store.calls.length;
      systemPrefers('dark');
      assert.equal(document.documentElement.dataset.theme, theme, theme);
      assert.equal(meta.content, afterDark, `${theme}: applied again on the switch`);
      systemPrefers('light');
      assert.equal(meta.content, theme === 'dark' ? '#131f28' : '#f7f6f2', `${theme}: and back`);
      assert.equal(store.calls.length, writes, `${theme}: no store change`);
      dispose();
      dispose = undefined;
      systemPrefers('dark');
      assert.equal(meta.content, theme === 'dark' ? '#131f28' : '#f7f6f2', `${theme}: not after disposal`);
      await dom.uninstall();
      dom = undefined;
    }
  });

  test('a hidden page does not tick; shown again it shows the time, the zone and the notice as they are now', async () => {
    const { clock, zone, store, adapter, status, notice } = mountShell();
    clock.advance(2000);
    window.dispatchEvent(remindAt(clock.time));
    const clockTexts = () => [...document.querySelectorAll('.current-time, .countdown')].map((node) => node.textContent);
    const shownBefore = clockTexts();

    showPage('hidden');
    document.dispatchEvent(new dom.window.Event('visibilitychange'));
    const ticks = adapter.count('tick');
    zone.value = 'America/New_York';
    clock.advance(3 * 3_600_000);
    assert.equal(adapter.count('tick'), ticks, 'no tick while hidden');
    assert.deepEqual(clockTexts(), shownBefore, 'nothing redrawn while hidden');

    showPage('visible');
    document.dispatchEvent(new dom.window.Event('visibilitychange'));
    await settle();
    assert.deepEqual(adapter.calls.filter((call) => call[0] === 'tick').at(-1), ['tick', clock.time, 'America/New_York'],
      'a tick at once, with the time and zone of now');
    assert.match(status().textContent, /follows America\/New York\./);
    assert.equal(store.preferences.lastKnownTimeZone, 'America/New_York');
    assert.equal(notice().hidden, true, 'the notice expired while hidden');
    assert.equal(document.querySelector('.current-time').textContent,
      `Now ${formatTime(clock.time, 'America/New_York', store.preferences.display.timeFormat)}`);
    assert.notDeepEqual(clockTexts(), shownBefore);
  });

  test('the clock on screen after a hidden stretch is the one of now, and the ticks come back', () => {
    const { clock, adapter, store } = mountShell({ visibility: 'hidden' });
    const nowText = () => document.querySelector('.current-time').textContent;
    clock.advance(90 * 60_000);
    assert.equal(adapter.count('tick'), 0, 'mounted hidden: no tick');
    const stale = nowText();
    showPage('visible');
    document.dispatchEvent(new dom.window.Event('visibilitychange'));
    assert.equal(adapter.count('tick'), 1);
    assert.notEqual(nowText(), stale);
    assert.equal(nowText(), `Now ${formatTime(clock.time, 'Europe/Berlin', store.preferences.display.timeFormat)}`);
    clock.advance(5000);
    assert.equal(adapter.count('tick'), 6, 'once a second again');
    showPage('visible');
    document.dispatchEvent(new dom.window.Event('visibilitychange'));
    assert.equal(adapter.count('tick'), 6, 'a second "visible" starts no second timer');
    clock.advance(1000);
    assert.equal(adapter.count('tick'), 7);
  });

  test('a visibility change resets the reminders and asks the store for outside changes', () => {
    const { adapter, store } = mountShell();
    const before = adapter.count('resetReminders');
    document.dispatchEvent(new dom.window.Event('visibilitychange'));
    assert.equal(adapter.count('resetReminders'), before + 1);
    assert.deepEqual(store.calls, ['externalChange', 'prune']);
  });
});
