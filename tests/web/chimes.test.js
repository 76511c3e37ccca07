// The chimes: the notes and their envelope on a recording audio context, and
// the scheduler's delivery window.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { ChimeAudio } from '../../web/src/chimes/chime-audio.js';
import { ChimeScheduler } from '../../web/src/chimes/chime-scheduler.js';
import { nextReminder } from '../../web/src/schedule/engine.js';
import { preferences as storedPreferences, schedule } from './fixtures/documents.js';

/** An audio context that records every node and automation call. */
class RecordingContext {
  constructor({ state = 'suspended', resumeTo = 'running', resumeFails = false } = {}) {
    this.state = state;
    this.currentTime = 10;
    this.destination = { name: 'destination' };
    this.oscillators = [];
    this.gains = [];
    this.resumeTo = resumeTo;
    this.resumeFails = resumeFails;
  }

  async resume() {
    if (this.resumeFails) throw new Error('no audio device');
    this.state = this.resumeTo;
  }

  createOscillator() {
    const listeners = [];
    const oscillator = {
      frequency: { value: 0 },
      calls: [],
      connect: (node) => oscillator.calls.push(['connect', node]),
      disconnect: () => oscillator.calls.push(['disconnect']),
      start: (at) => oscillator.calls.push(['start', at]),
      stop: (at) => oscillator.calls.push(['stop', at]),
      addEventListener: (type, listener) => listeners.push(listener),
      end: () => listeners.forEach((listener) => listener()),
    };
    this.oscillators.push(oscillator);
    return oscillator;
  }

  createGain() {
    const calls = [];
    const record = (name) => (value, at) => calls.push([name, value, at]);
    const gain = {
      gain: {
        setValueAtTime: record('set'),
        linearRampToValueAtTime: record('linear'),
        exponentialRampToValueAtTime: record('exponential'),
      },
      calls,
      connect: (node) => calls.push(['connect', node]),
      disconnect: () => calls.push(['disconnect']),
    };
    this.gains.push(gain);
    return gain;
  }
}

async function readyAudio(options) {
  const context = new RecordingContext(options);
  const audio = new ChimeAudio({ createContext: () => context });
  return { audio, context, enabled: await audio.enable() };
}

const near = (a, b) => Math.abs(a - b) < 1e-9;

describe('ChimeAudio', () => {
  test('plays three sine notes 0.28 s apart with the envelope, each on its own gain', async () => {
    const { audio, context, enabled } = await readyAudio();
    assert.deepEqual(enabled, { ok: true });
    assert.deepEqual(audio.preview('gentle-rise', 0.5), { ok: true });
    assert.deepEqual(context.oscillators.map((o) => [o.type, o.frequency.value]),
      [['sine', 392], ['sine', 493.88], ['sine', 587.33]]);
    context.oscillators.forEach((oscillator, n) => {
      const t0 = 10 + n * 0.28;
      const [set, linear, exponential] = context.gains[n].calls;
      assert.deepEqual(set, ['set', 0, t0]);
      assert.ok(linear[0] === 'linear' && near(linear[1], 0.08) && near(linear[2], t0 + 0.05));
      assert.ok(exponential[0] === 'exponential' && exponential[1] === 0.00001 && near(exponential[2], t0 + 0.85));
      assert.deepEqual(context.gains[n].calls[3], ['connect', context.destination]);
      assert.deepEqual(oscillator.calls[0], ['connect', context.gains[n]]);
      assert.ok(near(oscillator.calls[1][1], t0) && near(oscillator.calls[2][1], t0 + 0.9));
    });
    assert.equal(audio.active.size, 3);
    context.oscillators[0].end();
    assert.equal(audio.active.size, 2);
    assert.deepEqual(context.oscillators[0].calls.at(-1), ['disconnect']);
    assert.deepEqual(context.gains[0].calls.at(-1), ['disconnect']);
  });

  test('picks the tone by the alert and keeps a floor under the peak', async () => {
    const { audio, context } = await readyAudio();
    const sound = { volume: 0, eatingStartTone: 'gentle-rise', fastingStartTone: 'gentle-fall' };
    // [kind, first note]
    for (const [kind, first] of [['eating-start', 392], ['fasting-start', 587.33], ['eating-ending', 523.25]]) {
      audio.play({ kind }, sound);
      assert.equal(context.oscillators.at(-3).frequency.value, first, kind);
      assert.equal(context.gains.at(-1).calls[1][1], 0.00001, 'volume 0 plays at the floor');
    }
    audio.preview('not-a-tone', 2);
    assert.deepEqual(context.oscillators.slice(-3).map((o) => o.frequency.value), [523.25, 659.25, 523.25]);
    assert.ok(near(context.gains.at(-1).calls[1][1], 0.16), 'volume is clamped to 1');
  });

  test('a preview cuts off the chime that sounds and starts the new one', async () => {
    const { audio, context } = await readyAudio();
    audio.preview('soft-bell', 1);
    const first = context.oscillators.slice();
    audio.preview('gentle-fall', 1);
    for (const oscillator of first) assert.equal(oscillator.calls.filter((call) => call[0] === 'stop').length, 2);
    assert.equal(audio.active.size, 3);
    assert.ok(!first.some((oscillator) => audio.active.has(oscillator)));
  });

  test('answers denied before enable and while the context is not running, unavailable when it fails', async () => {
    const idle = new ChimeAudio({ createContext: () => assert.fail('no context before enable') });
    assert.deepEqual(idle.preview('soft-bell', 1), { ok: false, reason: 'denied' });
    assert.equal(idle.ready, false);

    const suspended = await readyAudio({ resumeTo: 'suspended' });
    assert.deepEqual(suspended.enabled, { ok: false, reason: 'denied' });
    assert.deepEqual(suspended.audio.preview('soft-bell', 1), { ok: false, reason: 'denied' });
    assert.equal(suspended.context.oscillators.length, 0);

    const failing = await readyAudio({ resumeFails: true });
    assert.deepEqual(failing.enabled, { ok: false, reason: 'unavailable' });
    const throwing = new ChimeAudio({ createContext: () => { throw new Error('no Web Audio'); } });
    assert.deepEqual(await throwing.enable(), { ok: false, reason: 'unavailable' });
  });
});

describe('ChimeScheduler', () => {
  // A window from 10:00 to 18:00 UTC; the eating-start alert is at 10:00.
  const TEN = Date.parse('2024-06-15T10:00:00Z');
  const ZONE = 'UTC';
  const prefs = (sound = {}) => {
    const p = storedPreferences({ schedule: schedule({ eatingStart: '10:00', eatingEnd: '18:00' }) });
    p.sound = { ...p.sound, quietHours: null, ...sound };
    return p;
  };

  function scheduler({ visible = true, ready = true, canPlay = true } = {}) {
    const played = [];
    const raised = [];
    const page = { visible };
    const audio = { ready, play: (reminder, sound) => played.push([reminder.kind, sound.volume]) };
    const chimes = new ChimeScheduler(audio, { singleInstance: true, canPlayAudio: () => canPlay },
      { visible: () => page.visible, raise: (reminder) => raised.push(reminder.id) });
    return { chimes, played, raised, page };
  }
  const settle = () => new Promise((resolve) => setImmediate(resolve));

  test('delivers an alert only within 2.5 s of its time and of the previous tick', async () => {
    // [previous tick, this tick, delivered]
    const cases = [
      [TEN - 600, TEN + 400, true],
      [TEN - 600, TEN + 3000, false],
      [TEN - 2600, TEN + 400, false],
      [TEN - 1000, TEN, true],
      [TEN - 400, TEN - 1, false],
    ];
    for (const [first, second, expected] of cases) {
      const { chimes, played, raised } = scheduler();
      chimes.tick(prefs(), first, ZONE);
      chimes.tick(prefs(), second, ZONE);
      await settle();
      assert.equal(raised.length, expected ? 1 : 0, `${first - TEN} → ${second - TEN}`);
      assert.equal(played.length, expected ? 1 : 0);
    }
  });

  test('a change of the sound settings between the ticks skips the alert', async () => {
    const { chimes, raised } = scheduler();
    chimes.tick(prefs(), TEN - 600, ZONE);
    chimes.tick(prefs({ volume: 0.9 }), TEN + 400, ZONE);
    assert.deepEqual(raised, []);
  });

  test('in quiet hours the alert is raised without a chime; sound off also plays nothing', async () => {
    const quiet = scheduler();
    const early = prefs({ quietHours: { start: '22:00', end: '11:00' } });
    quiet.chimes.tick(early, TEN - 600, ZONE);
    quiet.chimes.tick(early, TEN + 400, ZONE);
    await settle();
    assert.equal(quiet.raised.length, 1);
    assert.deepEqual(quiet.played, []);

    const muted = scheduler();
    muted.chimes.tick(prefs({ enabled: false }), TEN - 600, ZONE);
    muted.chimes.tick(prefs({ enabled: false }), TEN + 400, ZONE);
    await settle();
    assert.equal(muted.raised.length, 1);
    assert.deepEqual(muted.played, []);
  });

  test('plays only while the page may: visible, player ready and allowed', async () => {
    for (const blocked of [{ ready: false }, { canPlay: false }]) {
      const { chimes, played, raised } = scheduler(blocked);
      chimes.tick(prefs(), TEN - 600, ZONE);
      chimes.tick(prefs(), TEN + 400, ZONE);
      await settle();
      assert.equal(raised.length, 1);
      assert.deepEqual(played, [], JSON.stringify(blocked));
    }
    const hidden = scheduler({ visible: false });
    hidden.chimes.tick(prefs(), TEN - 600, ZONE);
    hidden.chimes.tick(prefs(), TEN + 400, ZONE);
    assert.deepEqual(hidden.raised, [], 'a hidden page is dormant');
    assert.equal(hidden.chimes.lastTick, 0);
  });

  test('reset cancels a play that has not started and makes the scheduler dormant', async () => {
    const { chimes, played, raised } = scheduler();
    chimes.tick(prefs(), TEN - 600, ZONE);
    chimes.tick(prefs(), TEN + 400, ZONE);
    chimes.reset();
    await settle();
    assert.equal(raised.length, 1);
    assert.deepEqual(played, []);
    assert.equal(chimes.lastTick, 0);
    assert.equal(chimes.next, undefined);
  });

  test('the alert it keeps between ticks is always the one the engine would find now', () => {
    // The next alert is worked out once a minute; a change of zone or
    // schedule, the clock going back or the alert's own time coming must
    // still give the engine's answer at once. [preferences, now, zone]
    const later = prefs();
    later.schedule = { ...later.schedule, eatingStart: '10:01' };
    const ticks = [
      [prefs(), TEN - 30_000, ZONE],
      [prefs(), TEN - 29_000, ZONE],
      [prefs(), TEN - 28_000, 'Asia/Tokyo'],
      [prefs(), TEN - 27_000, ZONE],
      [later, TEN - 26_000, ZONE],
      [prefs(), TEN - 25_000, ZONE],
      [prefs(), TEN - 45_000, ZONE],
      [prefs(), TEN - 90_000, ZONE],
      [prefs(), TEN - 1, ZONE],
      [prefs(), TEN, ZONE],
      [prefs(), TEN + 1000, ZONE],
    ];
    const { chimes } = scheduler();
    for (const [p, now, zone] of ticks) {
      chimes.tick(p, now, zone);
      assert.deepEqual(chimes.next, nextReminder(p.schedule, now, zone), `${now - TEN} ms in ${zone}`);
    }
  });

  test('remembers the last 64 alerts delivered', () => {
    const { chimes } = scheduler();
    const p = prefs();
    const at = (i) => TEN + i * 86_400_000;
    for (let i = 0; i < 65; i += 1) {
      chimes.next = { id: `alert-${i}`, atMs: at(i), kind: 'eating-start' };
      chimes.signature = JSON.stringify([p.schedule, p.sound, ZONE]);
      chimes.lastTick = at(i) - 500;
      chimes.tick(p, at(i) + 500, ZONE);
    }
    assert.equal(chimes.delivered.length, 64);
    assert.equal(chimes.delivered[0], 'alert-1');
    assert.equal(chimes.delivered.at(-1), 'alert-64');
  });
});
