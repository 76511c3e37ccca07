// The settings view in the real shell, store and adapter on a fake back end:
// its layout, the display choices, the sound controls and quiet hours.
import assert from 'node:assert/strict';
import { afterEach, describe, test } from 'node:test';
import { document as storedDocument, preferences } from './fixtures/documents.js';
import { fakeAudio } from './support/page-fakes.js';
import { openSettings } from './support/settings-page.js';

let page;
afterEach(async () => {
  await page?.close();
  page = undefined;
});

/** A stored document whose sound preferences differ from the fixture's by `sound`. */
const withSound = (sound) => storedDocument({ preferences: preferences({ sound: { ...preferences().sound, ...sound } }) });
const texts = (nodes) => [...nodes].map((node) => node.textContent);
const storedSound = () => page.storedPreferences().sound;

describe('the settings view: layout', () => {
  test('has the head, the four sections, the controls by id and three closed disclosures', async () => {
    page = await openSettings({ updates: { open() {} } });
    const view = page.view();
    assert.equal(view.tagName, 'DIV');
    assert.equal(view.querySelector(':scope > h1').textContent, 'Settings');
    assert.equal(view.querySelector(':scope > h1 + p.muted').textContent, 'Changes save automatically.');
    assert.deepEqual(texts(view.querySelectorAll(':scope > section.settings-section > h2')), ['Display', 'Reminders', 'Your data', 'Desktop']);
    assert.deepEqual(texts(view.querySelectorAll(':scope > section > h2 + p.muted')), [
      'Uses your device’s time zone.',
      'Alerts when your eating window opens, has one hour left, and closes.',
      'Stored on this device. No account or cloud sync.',
      'Choose what happens when you close the window or sign in.',
    ]);
    for (const id of ['theme', 'format', 'volume', 'eatingStartTone', 'fastingStartTone', 'background', 'notifications', 'autostart']) {
      assert.ok(view.querySelector(`#${id}`), `#${id}`);
    }
    const details = [...view.querySelectorAll('details')];
    assert.deepEqual(details.map((node) => [node.querySelector('summary').textContent, node.className, node.open]), [
      ['Sound and quiet hours', '', false],
      ['Backup and reset', 'data-tools', false],
      ['Reminder details', '', false],
    ]);
  });

  test('lists the choices with their labels and shows the stored ones', async () => {
    page = await openSettings();
    const options = (id) => [...document.querySelectorAll(`#${id} option`)].map((node) => [node.value, node.textContent]);
    assert.deepEqual(options('theme'), [['system', 'Match device'], ['light', 'Light'], ['dark', 'Dark']]);
    assert.deepEqual(options('format'), [['system', 'Match device'], ['12-hour', '12-hour'], ['24-hour', '24-hour']]);
    for (const id of ['eatingStartTone', 'fastingStartTone']) {
      assert.deepEqual(options(id), [['gentle-rise', 'Gentle rise'], ['gentle-fall', 'Gentle fall'], ['soft-bell', 'Soft bell']]);
    }
    assert.deepEqual(['theme', 'format', 'eatingStartTone', 'fastingStartTone'].map((id) => document.getElementById(id).value),
      ['light', '12-hour', 'soft-bell', 'gentle-fall']);
    const volume = document.getElementById('volume');
    assert.deepEqual([volume.type, volume.min, volume.max, volume.step, volume.value], ['range', '0', '0.6', '0.05', '0.5']);
    assert.equal(volume.closest('.field').querySelector('small').textContent, 'Your system volume also affects loudness.');
    assert.deepEqual(texts(document.querySelectorAll('.tone-row .field-label')), ['Eating starts', 'Fasting starts']);
    assert.deepEqual(texts(document.querySelectorAll('.tone-row > button')), ['Preview eating starts', 'Preview fasting starts']);
  });

  test('a change keeps the focused control and the open disclosures across the rebuild', async () => {
    page = await openSettings();
    document.querySelector('details').open = true;
    document.getElementById('volume').focus();
    await page.change('#volume', '0.35');
    assert.equal(storedSound().volume, 0.35);
    assert.equal(document.getElementById('volume').value, '0.35', 'the rebuilt view shows the new value');
    assert.equal(document.activeElement.id, 'volume');
    assert.deepEqual([...document.querySelectorAll('main details')].map((node) => node.open), [true, false, false]);
  });
});

describe('the settings view: display', () => {
  test('stores the theme and the time format, and the page takes the theme at once', async () => {
    page = await openSettings();
    await page.change('#theme', 'dark');
    await page.change('#format', '24-hour');
    assert.deepEqual(page.storedPreferences().display, { theme: 'dark', timeFormat: '24-hour' });
    assert.equal(document.documentElement.dataset.theme, 'dark');
  });

  test('"Full-screen clock" asks the shell for the wall view of the clock', async () => {
    page = await openSettings();
    await page.press('Full-screen clock');
    assert.ok(document.body.classList.contains('wall-view'));
    assert.ok(document.querySelector('main .clock-view'));
    assert.equal(page.desktop.called('plugin:window|set_fullscreen').at(-1).args.value, true);
  });
});

describe('the settings view: sound', () => {
  // [stored enabled, audio ready, the sound button, whether "Turn sound off" shows]
  const buttonCases = [
    [true, true, 'Mute sound', false],
    [true, false, 'Enable sound', true],
    [false, true, 'Enable sound', false],
    [false, false, 'Enable sound', false],
  ];
  for (const [enabled, ready, label, turnOff] of buttonCases) {
    test(`stored ${enabled ? 'on' : 'off'} with the audio ${ready ? 'ready' : 'not ready'}: "${label}"${turnOff ? ' and "Turn sound off"' : ''}`, async () => {
      page = await openSettings({ stored: withSound({ enabled }), audio: fakeAudio({ ready }) });
      const actions = texts(document.querySelectorAll('.settings-actions > button'));
      assert.deepEqual(actions, [label, ...(turnOff ? ['Turn sound off'] : []), 'Preview reminder']);
      assert.equal(document.getElementById('sound-toggle').className, 'button secondary');
    });
  }

  // [stored volume, the sample's volume]
  for (const [volume, sample] of [[1, 0.2], [0.6, 0.2], [0.2, 0.2], [0.1, 0.1], [0, 0]]) {
    test(`"Enable sound" at volume ${volume} plays the eating-start tone at ${sample} and stores sound on`, async () => {
      page = await openSettings({ stored: withSound({ enabled: false, volume }) });
      await page.press('Enable sound');
      assert.deepEqual(page.audio.calls, [['enable'], ['preview', 'soft-bell', sample]]);
      assert.equal(storedSound().enabled, true);
      assert.equal(page.button('Mute sound')?.id, 'sound-toggle');
    });
  }

  test('"Enable sound" that cannot start the audio says so and stores nothing', async () => {
    page = await openSettings({ stored: withSound({ enabled: false }), audio: fakeAudio({ enableResult: { ok: false, reason: 'denied' } }) });
    const before = page.commits();
    await page.press('Enable sound');
    assert.equal(page.status(), 'Cannot play sound. Check your device’s audio settings.');
    assert.equal(page.commits(), before);
    assert.deepEqual(page.audio.calls, [['enable']]);
  });

  for (const [label, ready] of [['Mute sound', true], ['Turn sound off', false]]) {
    test(`"${label}" stops the audio and stores sound off`, async () => {
      page = await openSettings({ stored: withSound({ enabled: true }), audio: fakeAudio({ ready }) });
      await page.press(label);
      assert.deepEqual(page.audio.calls, [['stop']]);
      assert.equal(storedSound().enabled, false);
    });
  }

  test('"Preview reminder" raises the reminder notice and plays the soft bell at the stored volume', async () => {
    page = await openSettings({ stored: withSound({ enabled: true, volume: 0.5 }) });
    const raised = [];
    window.addEventListener('clock-reminder', (event) => raised.push(event.detail));
    const before = Date.now();
    await page.press('Preview reminder');
    assert.equal(raised.length, 1);
    const { atMs, ...rest } = raised[0];
    assert.deepEqual(rest, { id: 'preview', occurrenceId: 'preview', kind: 'eating-ending' });
    assert.ok(atMs >= before && atMs <= Date.now());
    assert.equal(document.querySelector('.reminder-notice').hidden, false);
    assert.deepEqual(page.audio.calls, [['enable'], ['preview', 'soft-bell', 0.5]]);
  });

  for (const [why, stored, audio] of [
    ['sound is off', withSound({ enabled: false }), fakeAudio()],
    ['the audio cannot start', withSound({ enabled: true }), fakeAudio({ enableResult: { ok: false, reason: 'unavailable' } })],
  ]) {
    test(`"Preview reminder" shows the notice silently when ${why}`, async () => {
      page = await openSettings({ stored, audio });
      await page.press('Preview reminder');
      assert.equal(document.querySelector('.reminder-notice').hidden, false);
      assert.ok(!page.audio.calls.some(([call]) => call === 'preview'));
      assert.equal(page.status(), '');
    });
  }

  test('a tone select stores its tone; its preview plays the chosen tone at the stored volume', async () => {
    page = await openSettings({ stored: withSound({ volume: 0.45 }) });
    await page.change('#fastingStartTone', 'gentle-rise');
    assert.equal(storedSound().fastingStartTone, 'gentle-rise');
    document.getElementById('eatingStartTone').value = 'gentle-fall';
    await page.press('Preview eating starts');
    assert.deepEqual(page.audio.calls, [['enable'], ['preview', 'gentle-fall', 0.45]]);
  });

  test('a tone preview that cannot start the audio says "Audio preview is unavailable."', async () => {
    page = await openSettings({ audio: fakeAudio({ enableResult: { ok: false, reason: 'denied' } }) });
    await page.press('Preview fasting starts');
    assert.equal(page.status(), 'Audio preview is unavailable.');
  });
});

describe('the settings view: quiet hours', () => {
  const form = () => document.querySelector('main form');
  async function submit(start, end) {
    document.getElementById('quiet-hours-start').value = start;
    document.getElementById('quiet-hours-end').value = end;
    form().dispatchEvent(new page.dom.window.Event('submit', { cancelable: true }));
    await new Promise((resolve) => setImmediate(resolve));
  }

  test('offers 22:00 to 07:00 when none are set, and no way to remove them', async () => {
    page = await openSettings({ stored: withSound({ quietHours: null }) });
    assert.deepEqual([...form().querySelectorAll('input')].map((node) => [node.type, node.value]), [['time', '22:00'], ['time', '07:00']]);
    assert.deepEqual(texts(form().querySelectorAll('.field-label')), ['Quiet hours start', 'Quiet hours end']);
    assert.equal(form().querySelector('button[type="submit"]').textContent, 'Save quiet hours');
    assert.equal(page.button('Remove quiet hours'), undefined);
    const error = form().querySelector('p.error');
    assert.deepEqual([error.getAttribute('role'), error.textContent], ['alert', '']);
  });

  test('stores 22:00 to 07:00, past midnight', async () => {
    page = await openSettings({ stored: withSound({ quietHours: null }) });
    await submit('22:00', '07:00');
    assert.deepEqual(storedSound().quietHours, { start: '22:00', end: '07:00' });
    assert.ok(page.button('Remove quiet hours'));
  });

  for (const [start, end] of [['22:00', '22:00'], ['', '07:00'], ['22:00', '']]) {
    test(`refuses "${start}" to "${end}" in its own paragraph and stores nothing`, async () => {
      page = await openSettings();
      const before = page.commits();
      await submit(start, end);
      assert.equal(form().querySelector('p.error').textContent, 'Choose different start and end times.');
      assert.equal(page.commits(), before);
      assert.equal(page.status(), '');
    });
  }

  test('shows the stored hours, and "Remove quiet hours" stores none', async () => {
    page = await openSettings({ stored: withSound({ quietHours: { start: '21:30', end: '06:15' } }) });
    assert.deepEqual([...form().querySelectorAll('input')].map((node) => node.value), ['21:30', '06:15']);
    const remove = page.button('Remove quiet hours');
    assert.equal(remove.className, 'text-button');
    await page.press('Remove quiet hours');
    assert.equal(storedSound().quietHours, null);
    assert.equal(page.button('Remove quiet hours'), undefined);
  });
});

describe('the settings view: quiet hours typed but not saved', () => {
  const times = () => ['quiet-hours-start', 'quiet-hours-end'].map((id) => document.getElementById(id).value);
  async function type(start, end) {
    for (const [id, value] of [['quiet-hours-start', start], ['quiet-hours-end', end]]) {
      const node = document.getElementById(id);
      node.value = value;
      node.dispatchEvent(new page.dom.window.Event('input', { bubbles: true }));
    }
  }
  const settleAll = () => new Promise((resolve) => setTimeout(resolve, 0));

  // [what rebuilds the view, how]
  const rebuilds = [
    ['a zone write', async () => {
      page.zone.value = 'America/New_York';
      page.clock.advance(1000);
      await settleAll();
      await settleAll();
    }],
    ['a visibility change that reads another window\'s settings', async () => {
      page.desktop.state.store(storedDocument());
      document.dispatchEvent(new page.dom.window.Event('visibilitychange'));
      await settleAll();
      await settleAll();
    }],
    ['another preference saved', () => page.change('#theme', 'dark')],
  ];
  for (const [why, rebuild] of rebuilds) {
    test(`outlast ${why}`, async () => {
      page = await openSettings();
      await type('23:15', '06:45');
      const views = page.view();
      await rebuild();
      assert.notEqual(page.view(), views, 'the view was rebuilt');
      assert.deepEqual(times(), ['23:15', '06:45']);
    });
  }

  test('give way to the stored hours once saved, removed or left behind', async () => {
    page = await openSettings();
    await type('23:15', '06:45');
    document.querySelector('main form').dispatchEvent(new page.dom.window.Event('submit', { cancelable: true }));
    await settleAll();
    assert.deepEqual(storedSound().quietHours, { start: '23:15', end: '06:45' });

    await type('20:00', '05:00');
    await page.press('Remove quiet hours');
    assert.deepEqual(times(), ['22:00', '07:00']);

    await type('20:00', '05:00');
    await page.press('Clock');
    await page.press('Settings');
    assert.deepEqual(times(), ['22:00', '07:00']);
  });
});
