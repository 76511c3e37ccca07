// The clock view and its dial, built under happy-dom with a fixed clock and zone.
import assert from 'node:assert/strict';
import { afterEach, describe, test } from 'node:test';
import { defaultPreferences } from '../../web/src/schemas/index.js';
import { renderClockView } from '../../web/src/clock/clock-view.js';
import { buildDial, dialPoint } from '../../web/src/clock/dial.js';
import { endsNextDay } from '../../web/src/schedule/engine.js';
import { formatClockTime, formatTime } from '../../web/src/clock/time-format.js';
import { installDom } from './support/dom-env.js';
import { FakeStore, fakeAdapter, fakeAudio } from './support/page-fakes.js';
import { preferences as storedPreferences, schedule } from './fixtures/documents.js';

let dom;
afterEach(() => dom?.uninstall());

/** The clock view on a page, at `at` (an ISO text or ms) in `zone`. */
function showClock({ preferences = defaultPreferences(), at = '2024-06-15T12:00:00Z', zone = 'UTC', saving = 'saved', audio } = {}) {
  dom = installDom();
  const clock = { time: typeof at === 'string' ? Date.parse(at) : at, zone };
  const store = new FakeStore(preferences, { saving });
  const adapter = fakeAdapter({ audio });
  const messages = [];
  const shown = { refresh: () => {}, edits: 0, navigated: [] };
  const view = renderClockView({
    store, adapter,
    zone: () => clock.zone,
    now: () => clock.time,
    editSchedule: () => { shown.edits += 1; },
    showMessage: (text) => messages.push(text),
    navigate: (name) => shown.navigated.push(name),
    setClockRefresh: (refresh) => { shown.refresh = refresh; },
    wall: { toggle() {}, exit() {}, toggleDim: () => true, dimmed: () => false },
  });
  document.body.append(view);
  const text = (selector) => view.querySelector(selector)?.textContent;
  const buttons = () => [...view.querySelectorAll('button')].map((node) => node.textContent);
  const press = (label) => [...view.querySelectorAll('button')].find((node) => node.textContent === label).click();
  return { view, clock, store, adapter, messages, shown, text, buttons, press };
}

const withSchedule = (overrides, extra = {}) => storedPreferences({ schedule: schedule(overrides), ...extra });
const centre = (view) => ['.phase-label', '.countdown', '.countdown-sub'].map((s) => view.querySelector(s).textContent);
const arcFlags = (svg) => [...svg.querySelectorAll('path')].map((path) => path.getAttribute('d').split(' ')[7]);
const settle = () => new Promise((resolve) => setImmediate(resolve));

describe('the clock view', () => {
  test('shows the example before anything is stored', () => {
    const { view, text, buttons } = showClock();
    assert.equal(view.className, 'clock-view is-example');
    assert.equal(text('.eyebrow'), 'EXAMPLE SCHEDULE');
    assert.equal(text('.example-note'), 'Example only. Set your own times to begin.');
    assert.equal(text('.window-times'), `${formatClockTime('09:00', 'system')} \u2014 ${formatClockTime('19:00', 'system')}`);
    assert.equal(text('.window-duration'), '10h eating \u00b7 14h fasting');
    assert.deepEqual(centre(view), ['Example only', '24 hours', 'A daily window, your way']);
    assert.equal(text('.next-change .muted'), 'Start with your own times');
    assert.equal(text('.next-time'), 'What fits your day?');
    assert.ok(buttons().includes('Set my window'));
    assert.ok(!buttons().some((label) => /schedule$/.test(label)), 'no pause button');
    assert.equal(view.querySelector('.reminder-hint'), null);
    assert.equal(view.querySelector('[data-action="edit"]').textContent, 'Set my window');
  });

  test('"Ends the next day" compares clock times, not the formatted texts', () => {
    // [window, time format, ends the next day]
    const cases = [
      [['20:00', '08:00'], '24-hour', true],
      [['20:00', '08:00'], '12-hour', true],
      [['09:00', '17:00'], '12-hour', false],
      [['09:00', '19:00'], '12-hour', false],
      [['11:00', '13:00'], '12-hour', false],
    ];
    for (const [[eatingStart, eatingEnd], timeFormat, expected] of cases) {
      const preferences = withSchedule({ eatingStart, eatingEnd }, { display: { timeFormat, theme: 'light' } });
      const { view } = showClock({ preferences });
      const shown = [...view.querySelectorAll('.schedule-card p')].some((p) => p.textContent === 'Ends the next day');
      assert.equal(shown, expected, `${eatingStart}-${eatingEnd} in ${timeFormat}`);
      assert.equal(endsNextDay({ eatingStart, eatingEnd }), expected);
      dom.uninstall();
      dom = undefined;
    }
  });

  test('the countdown rounds up to whole minutes', () => {
    const end = Date.parse('2024-06-15T20:00:00Z');
    for (const [left, expected] of [[3_660_001, '1h 2m'], [61_001, '2m'], [60_000, '1m'], [1, '1m']]) {
      const { view, text } = showClock({ preferences: withSchedule(), at: end - left });
      assert.deepEqual(centre(view).slice(0, 2), ['Scheduled eating window', expected]);
      assert.equal(text('.next-change .muted'), 'Fasting window starts');
      dom.uninstall();
      dom = undefined;
    }
  });

  test('a change due on another local day ends in " tomorrow"', () => {
    const { view, text } = showClock({
      preferences: withSchedule({ eatingStart: '07:00', eatingEnd: '15:00' }),
      at: '2024-06-15T23:30:00Z',
    });
    const at = formatTime(Date.parse('2024-06-16T07:00:00Z'), 'UTC', '12-hour');
    assert.deepEqual(centre(view), ['Scheduled fasting window', '7h 30m', `Eating starts at ${at} tomorrow`]);
    assert.equal(text('.next-change .muted'), 'Eating window starts');
    assert.equal(text('.next-time'), `${at} tomorrow`);
  });

  test('every time, with its "tomorrow", sits in a span that does not wrap; the texts read as before', () => {
    const { view } = showClock({
      preferences: withSchedule({ eatingStart: '07:00', eatingEnd: '15:00' }),
      at: '2024-06-15T23:30:00Z',
    });
    const at = `${formatTime(Date.parse('2024-06-16T07:00:00Z'), 'UTC', '12-hour')} tomorrow`;
    const kept = (selector) => [...view.querySelector(selector).childNodes]
      .map((node) => (node.nodeType === 3 ? node.data : `[${node.textContent}]`)).join('');
    const [start, end] = [formatClockTime('07:00', '12-hour'), formatClockTime('15:00', '12-hour')];
    assert.deepEqual(['.window-times', '.countdown-sub', '.next-time', '.current-time'].map(kept), [
      `[${start}] \u2014 [${end}]`,
      `Eating starts at [${at}]`,
      `[${at}]`,
      `Now [${formatTime(Date.parse('2024-06-15T23:30:00Z'), 'UTC', '12-hour')}]`,
    ]);
    assert.ok([...view.querySelectorAll('.kept-together')].every((node) => node.childElementCount === 0));
  });

  test('paused and unusable clocks say so', () => {
    const paused = showClock({ preferences: withSchedule({ enabled: false }) });
    assert.deepEqual(centre(paused.view), ['Schedule paused', 'Your time', 'Resume whenever you choose']);
    assert.equal(paused.text('.next-time'), 'Reminders paused');
    assert.ok(paused.buttons().includes('Resume schedule'));
    assert.ok(paused.buttons().includes('Edit window'));
    dom.uninstall();

    // An offset is no zone name: the time is unavailable.
    const unusable = showClock({ preferences: withSchedule(), zone: '+05:30' });
    assert.deepEqual(centre(unusable.view), ['Check your schedule', '—', 'No countdown or reminders']);
    assert.equal(unusable.text('.next-change .muted'), 'Time or clock-change conflict');
    assert.equal(unusable.text('.next-time'), 'Edit your window');
  });

  test('a clock change inside the window shows the note', () => {
    const preferences = withSchedule({ eatingStart: '01:00', eatingEnd: '05:00' });
    const { view } = showClock({ preferences, at: '2024-03-10T07:30:00Z', zone: 'America/New_York' });
    const note = [...view.querySelectorAll('.schedule-card p.small.muted')].at(-1);
    assert.equal(note.hidden, false);
    assert.match(note.textContent, /^Clock change today/);
    assert.equal(view.querySelector('.zone-label').textContent, 'America/New York \u00b7 follows your device');
  });

  test('redraws the dial only when the minute, the format or the window changes', () => {
    const { view, clock, shown } = showClock({ preferences: withSchedule(), at: '2024-06-15T12:00:05Z' });
    const dial = () => view.querySelector('.dial-graphic svg');
    const first = dial();
    for (let second = 0; second < 54; second += 1) {
      clock.time += 1000;
      shown.refresh();
    }
    assert.equal(dial(), first, 'the same drawing for the rest of the minute');
    clock.time += 1000;
    shown.refresh();
    assert.notEqual(dial(), first, 'a new drawing once the minute changes');
    assert.equal(view.querySelectorAll('.dial-graphic svg').length, 1);
  });

  test('a new zone or a new minute shows at the next refresh, whatever was worked out before', () => {
    // The view works the clock out once a minute; a zone change inside that
    // minute, or the next minute, must not show what it kept.
    const { view, clock, shown, text } = showClock({
      preferences: withSchedule({ eatingStart: '07:00', eatingEnd: '15:00' }), at: '2024-06-15T12:00:05Z',
    });
    const time = (iso, zone) => formatTime(Date.parse(iso), zone, '12-hour');
    const reads = () => [text('.current-time'), ...centre(view), text('.next-time'), text('.zone-label')];

    const fastingAt = time('2024-06-15T15:00:00Z', 'UTC');
    assert.deepEqual(reads(), [`Now ${time('2024-06-15T12:00:05Z', 'UTC')}`,
      'Scheduled eating window', '3h', `Fasting starts at ${fastingAt}`, fastingAt, 'UTC \u00b7 follows your device']);

    // A second later in Tokyo it is 21:00:06, fasting until 07:00 there.
    clock.time += 1000;
    clock.zone = 'Asia/Tokyo';
    shown.refresh();
    const eatingAt = time('2024-06-15T22:00:00Z', 'Asia/Tokyo');
    assert.deepEqual(reads(), [`Now ${time('2024-06-15T12:00:06Z', 'Asia/Tokyo')}`,
      'Scheduled fasting window', '10h', `Eating starts at ${eatingAt} tomorrow`, `${eatingAt} tomorrow`,
      'Asia/Tokyo \u00b7 follows your device']);

    clock.time = Date.parse('2024-06-15T12:01:00Z');
    clock.zone = 'UTC';
    shown.refresh();
    assert.deepEqual(reads().slice(0, 3), [`Now ${time('2024-06-15T12:01:00Z', 'UTC')}`, 'Scheduled eating window', '2h 59m']);
  });

  test('the sound label follows the quiet hours while the player is ready', () => {
    const { view, text } = showClock({ preferences: withSchedule(), at: '2024-06-15T23:10:00Z', audio: fakeAudio({ ready: true }) });
    assert.equal(text('.utility-label'), `Quiet until ${formatClockTime('07:00', '12-hour')}`);
    assert.equal(view.querySelector('.utility-label .kept-together').textContent, formatClockTime('07:00', '12-hour'));
    dom.uninstall();
    const notReady = showClock({ preferences: withSchedule() });
    assert.equal(notReady.text('.utility-label'), 'Enable sound to resume');
    assert.ok(notReady.buttons().includes('Turn sound off'));
    assert.ok(notReady.buttons().includes('Enable sound'));
    assert.ok(notReady.view.querySelector('.reminder-hint'));
  });

  test('enabling sound previews the start tone quietly, then stores sound on', async () => {
    const off = withSchedule({}, {});
    off.sound.enabled = false;
    const { store, adapter, press } = showClock({ preferences: off });
    press('Enable sound');
    await settle();
    assert.deepEqual(adapter.audio.calls, [['enable'], ['preview', 'soft-bell', 0.2]]);
    assert.equal(store.preferences.sound.enabled, true);
    dom.uninstall();

    const refused = showClock({ preferences: off, audio: fakeAudio({ enableResult: { ok: false, reason: 'denied' } }) });
    refused.press('Enable sound');
    await settle();
    assert.deepEqual(refused.messages, ['Sound is unavailable. Check your device’s audio settings.']);
    assert.equal(refused.store.updates, 0);
  });

  test('pausing resets the reminders before it stores the inverted schedule', () => {
    const { store, adapter, press } = showClock({ preferences: withSchedule() });
    store.addEventListener('change', () => adapter.calls.push(['stored', store.preferences.schedule.enabled]));
    press('Pause schedule');
    assert.deepEqual(adapter.calls, [['resetReminders'], ['stored', false]]);
  });

  test('saving trouble offers a way to the settings', () => {
    const { text, press, shown } = showClock({ preferences: withSchedule(), saving: 'failed' });
    assert.equal([...document.querySelectorAll('.utility-label')][1].textContent, 'Could not save');
    press('Review saving');
    assert.deepEqual(shown.navigated, ['settings']);
    assert.equal(text('.dim-wall'), 'Dim clock');
  });
});

describe('the dial', () => {
  const near = (a, b) => Math.abs(a - b) < 1e-9;
  function arcEnds(path) {
    const parts = path.getAttribute('d').split(' ').map(Number);
    return { from: { x: parts[1], y: parts[2] }, radius: parts[4], to: { x: parts[9], y: parts[10] } };
  }

  test('draws the eating arc clockwise from start to end, with the large-arc flag past 12 hours', () => {
    dom = installDom();
    // [window, large-arc flag]
    for (const [start, end, flag] of [['20:00', '08:00', '0'], ['06:00', '22:00', '1'], ['12:00', '20:00', '0']]) {
      const svg = buildDial({ eatingStart: start, eatingEnd: end }, '12:00', '24-hour');
      assert.deepEqual(arcFlags(svg), [flag, flag, flag], `${start}-${end}`);
      const [arc, inner, outer] = svg.querySelectorAll('path');
      for (const [path, radius] of [[arc, 184], [inner, 170], [outer, 198]]) {
        const ends = arcEnds(path);
        const [h1, m1] = start.split(':').map(Number);
        const [h2, m2] = end.split(':').map(Number);
        const from = dialPoint(h1 * 60 + m1, radius);
        const to = dialPoint(h2 * 60 + m2, radius);
        assert.equal(ends.radius, radius);
        assert.ok(near(ends.from.x, from.x) && near(ends.from.y, from.y));
        assert.ok(near(ends.to.x, to.x) && near(ends.to.y, to.y));
      }
    }
  });

  test('puts midnight at the top, 06:00 at the right and the marker at the local time', () => {
    dom = installDom();
    assert.ok(near(dialPoint(0, 100).x, 240) && near(dialPoint(0, 100).y, 140));
    assert.ok(near(dialPoint(360, 100).x, 340) && near(dialPoint(360, 100).y, 240));
    assert.ok(near(dialPoint(1080, 100).x, 140));
    const svg = buildDial({ eatingStart: '09:00', eatingEnd: '19:00' }, '12:00', '24-hour');
    assert.equal(svg.getAttribute('viewBox'), '0 0 480 480');
    assert.equal(svg.querySelectorAll('.dial-tick').length, 24);
    assert.equal(svg.querySelectorAll('.dial-tick[stroke-width="2"]').length, 8);
    assert.equal(svg.querySelectorAll('.dial-label').length, 8);
    const marker = svg.querySelector('.dial-marker');
    assert.ok(near(Number(marker.getAttribute('cx')), 240) && near(Number(marker.getAttribute('cy')), 424));
    assert.equal(svg.lastChild, marker, 'the marker is drawn last, over the arc');
  });

  test('formats the hour labels in the chosen hour cycle', () => {
    dom = installDom();
    const labels = (format) => [...buildDial({ eatingStart: '09:00', eatingEnd: '19:00' }, '12:00', format)
      .querySelectorAll('.dial-label')].map((node) => node.textContent);
    assert.match(labels('24-hour')[7], /21/);
    assert.match(labels('12-hour')[7], /9/);
  });
});
