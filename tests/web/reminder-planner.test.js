// Native reminder planning and the desktop options, on a hand-set clock and a
// back end that records what it receives.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { createReminderPlanner } from '../../web/src/startup/reminder-planner.js';
import { createPlatformAdapter } from '../../web/src/startup/platform-adapter.js';
import { notificationsPermitted } from '../../web/src/startup/desktop-options.js';
import { preferences as storedPreferences, schedule } from './fixtures/documents.js';

// 2024-06-15 08:00 UTC; the window runs 10:00 to 18:00 UTC.
const START = Date.parse('2024-06-15T08:00:00Z');
const HOUR = 3_600_000;

function backend() {
  const calls = [];
  let hold = null;
  return {
    calls,
    holdNext(promise) { hold = promise; },
    async invoke(command, args) {
      calls.push({ command, args: structuredClone(args) });
      if (hold) {
        const waiting = hold;
        hold = null;
        await waiting;
      }
      if (command === 'replace_reminders' && args.zone === '') throw 'invalid-data';
      if (command === 'set_desktop_options' && args.options.background) throw 'failed';
      return null;
    },
  };
}

function planner({ notifications = true, zone = 'UTC' } = {}) {
  const back = backend();
  const clock = { time: START };
  const options = { notifications };
  const unavailable = [];
  const plans = createReminderPlanner({
    invoke: back.invoke, options: () => options, zone, now: () => clock.time,
    unavailable: () => unavailable.push(clock.time),
  });
  const sent = () => back.calls.filter((call) => call.command === 'replace_reminders').map((call) => call.args);
  return { plans, back, clock, options, unavailable, sent };
}

const prefs = (sound = {}) => {
  const p = storedPreferences({ schedule: schedule({ eatingStart: '10:00', eatingEnd: '18:00' }) });
  p.sound = { ...p.sound, quietHours: null, ...sound };
  return p;
};

describe('planNativeReminders', () => {
  test('sends a week of reminders as the back end\'s records', async () => {
    const { plans, sent } = planner();
    await plans.planNativeReminders(prefs(), START);
    const [{ items, zone }] = sent();
    assert.equal(zone, 'UTC');
    assert.equal(items.length, 21, 'three alerts a day for seven days');
    assert.deepEqual(items[0], { id: items[0].id, atMs: Date.parse('2024-06-15T10:00:00Z'), kind: 'eating-start', audible: true });
    assert.deepEqual(Object.keys(items[0]), ['id', 'atMs', 'kind', 'audible']);
    assert.deepEqual(items.slice(0, 3).map((item) => item.kind), ['eating-start', 'eating-ending', 'fasting-start']);

    await plans.planNativeReminders(prefs({ volume: 0 }), START);
    assert.ok(sent()[1].items.every((item) => item.audible === false), 'volume 0 is silent');
  });

  test('re-sends only when the inputs change, the clock goes back or an hour passes', async () => {
    const { plans, sent, options } = planner({ notifications: false });
    // [time, change, sent again]
    const steps = [
      [START, null, true],
      [START + 1000, null, false],
      [START + HOUR - 1, null, false],
      [START + HOUR, null, true],
      [START + HOUR - 5000, null, true],
      [START + HOUR, () => { options.notifications = true; }, true],
      [START + HOUR + 1000, null, false],
    ];
    let count = 0;
    for (const [time, change, again] of steps) {
      change?.();
      await plans.planNativeReminders(prefs(), time);
      if (again) count += 1;
      assert.equal(sent().length, count, `at +${time - START} ms`);
    }
    assert.deepEqual(sent()[0], { items: [], zone: 'UTC' }, 'notifications off send an empty list with the zone');
  });

  test('leaves out reminders in the quiet hours and keeps the rest of the day', async () => {
    const { plans, sent } = planner();
    await plans.planNativeReminders(prefs({ quietHours: { start: '16:30', end: '17:30' } }), START);
    const kinds = sent()[0].items.slice(0, 2).map((item) => item.kind);
    assert.deepEqual(kinds, ['eating-start', 'fasting-start'], 'the 17:00 "ends in 1 hour" falls in the quiet hours');
  });

  test('keeps calls in order and drops what fell due while waiting or is under 50 ms away', async () => {
    const { plans, back, clock, sent } = planner();
    let release;
    back.holdNext(new Promise((resolve) => { release = resolve; }));
    const first = plans.sendReminders([{ id: 'a', atMs: START + 10_000, kind: 'eating-start', audible: true }], 'UTC');
    const second = plans.sendReminders([
      { id: 'due', atMs: START + 20_000, kind: 'eating-start', audible: true },
      { id: 'close', atMs: START + 20_050, kind: 'eating-ending', audible: true },
      { id: 'later', atMs: START + 20_051, kind: 'fasting-start', audible: true },
    ], 'UTC');
    await new Promise((resolve) => setImmediate(resolve));
    assert.equal(sent().length, 1, 'the second call waits for the first');
    clock.time = START + 20_000;
    release();
    assert.equal(await first, true);
    assert.equal(await second, true);
    assert.deepEqual(sent()[0].items.map((item) => item.id), ['a']);
    assert.deepEqual(sent()[1].items.map((item) => item.id), ['later']);
  });

  test('a refused plan is reported and does not block later calls', async () => {
    const { plans, unavailable, sent } = planner();
    plans.setZone('');
    assert.equal(await plans.planNativeReminders(prefs(), START), false);
    assert.equal(unavailable.length, 1);
    plans.setZone('UTC');
    assert.equal(await plans.planNativeReminders(prefs(), START), true);
    assert.equal(sent().length, 2);
  });
});

describe('the adapter\'s reminders and desktop options', () => {
  function adapterOn({ notifications = false, permission = 'default', granted = false, answer = 'denied' } = {}) {
    const { plans, back, clock, sent } = planner({ notifications });
    let options = { background: false, notifications, autostart: false };
    const resets = [];
    const adapter = createPlatformAdapter({
      invoke: async (command, args) => {
        if (command === 'plugin:notification|is_permission_granted') {
          back.calls.push({ command, args });
          return granted;
        }
        return back.invoke(command, args);
      },
      audio: {},
      scheduler: { reset: () => resets.push(clock.time), tick() {} },
      planner: plans,
      options: { get: () => options, set: (next) => { options = next; } },
      preferences: () => prefs(),
      now: () => clock.time,
      deviceZone: () => 'Europe/Berlin',
    });
    globalThis.Notification = { permission, requestPermission: async () => answer };
    const commands = () => back.calls.map((call) => call.command);
    return { adapter, commands, sent, resets, plans };
  }

  test('resetReminders resets the chimes and withdraws the plan for the web view\'s zone', async () => {
    const { adapter, sent, resets, plans } = adapterOn({ notifications: true });
    await plans.planNativeReminders(prefs(), START);
    await adapter.resetReminders();
    assert.equal(resets.length, 1);
    assert.deepEqual(sent().at(-1), { items: [], zone: 'Europe/Berlin' });
    adapter.tick(prefs(), START + 1000, 'UTC');
    await plans.state.reminderChain;
    assert.ok(sent().at(-1).items.length > 0, 'the next tick plans in full again');
    delete globalThis.Notification;
  });

  test('turning notifications on needs permission; without it nothing is sent', async () => {
    // [case, expected answer, commands]. A refusal asks the shell once more:
    // its no means the desktop runs no notification service.
    const ASK = 'plugin:notification|is_permission_granted';
    const cases = [
      [{ permission: 'denied', answer: 'denied' }, 'no-notification-service', [ASK]],
      [{ permission: 'denied', granted: true, answer: 'denied' }, false, [ASK]],
      [{ permission: 'default', granted: false, answer: 'denied' }, 'no-notification-service', [ASK, ASK]],
      [{ permission: 'default', granted: true }, true, ['plugin:notification|is_permission_granted', 'set_desktop_options', 'replace_reminders']],
      [{ permission: 'default', granted: false, answer: 'granted' }, true, ['plugin:notification|is_permission_granted', 'set_desktop_options', 'replace_reminders']],
      [{ permission: 'granted' }, true, ['set_desktop_options', 'replace_reminders']],
    ];
    for (const [setup, expected, commands] of cases) {
      const { adapter, commands: called } = adapterOn(setup);
      assert.equal(await adapter.desktop.update({ background: false, notifications: true, autostart: false }), expected, JSON.stringify(setup));
      assert.deepEqual(called(), commands, JSON.stringify(setup));
      assert.equal(adapter.desktop.options.notifications, expected === true);
    }
    delete globalThis.Notification;
  });

  test('a refused set_desktop_options leaves the options unchanged', async () => {
    const { adapter } = adapterOn();
    assert.equal(await adapter.desktop.update({ background: true, notifications: false, autostart: false }), false);
    assert.equal(adapter.desktop.options.background, false);
    delete globalThis.Notification;
  });

  test('without a page-side notification state the back end is asked for both answers', async () => {
    const asked = [];
    const invoke = async (command) => {
      asked.push(command);
      return command === 'plugin:notification|is_permission_granted' ? false : 'granted';
    };
    assert.equal(await notificationsPermitted(invoke, undefined), true);
    assert.deepEqual(asked, ['plugin:notification|is_permission_granted', 'plugin:notification|request_permission']);
  });
});
