// Every expected instant below is written out by hand from the zones' rules
// (local time with its UTC offset), never taken from the engine:
//   America/New_York 2024: 03-10 02:00 EST → 03:00 EDT; 11-03 02:00 EDT → 01:00 EST.
//   Europe/Berlin 2024:    03-31 02:00 CET → 03:00 CEST; 10-27 03:00 CEST → 02:00 CET.
//   Australia/Lord_Howe 2024 (half-hour shifts): 04-07 02:00 +11 → 01:30 +10:30;
//                          10-06 02:00 +10:30 → 02:30 +11.
//   Pacific/Apia 2011:     12-30 00:00 -10 → 12-31 00:00 +14 (the whole of 12-30 skipped).
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import {
  clockStatus, computeOccurrence, inQuietHours, localClockTime, minutesOfDay, nextReminder,
  planReminders, reminderText, resolveLocalTime, scheduleFromPreset, schedulePresets, toClockTime,
  transitionOf, windowDurations,
} from '../../web/src/schedule/engine.js';

const NY = 'America/New_York';
const BERLIN = 'Europe/Berlin';
const LORD_HOWE = 'Australia/Lord_Howe';
const APIA = 'Pacific/Apia';
const HOUR = 3_600_000;
const MINUTE = 60_000;

const at = (iso) => Date.parse(iso);
const window = (eatingStart, eatingEnd, enabled = true) =>
  ({ schemaVersion: 1, eatingStart, eatingEnd, timeZonePolicy: 'follow-device', enabled });
const occurrenceId = (zone, date, eatingStart, eatingEnd) => `v1|${zone}|${date}|${eatingStart}|${eatingEnd}`;

describe('resolveLocalTime', () => {
  // [zone, date, clock time, instant, adjustment, same date]
  const cases = [
    [NY, '2024-03-10', '01:59', '2024-03-10T01:59-05:00', 'none', true],
    [NY, '2024-03-10', '02:00', '2024-03-10T03:00-04:00', 'shifted-forward', true],
    [NY, '2024-03-10', '02:30', '2024-03-10T03:30-04:00', 'shifted-forward', true],
    [NY, '2024-03-10', '03:00', '2024-03-10T03:00-04:00', 'none', true],
    [NY, '2024-11-03', '00:59', '2024-11-03T00:59-04:00', 'none', true],
    [NY, '2024-11-03', '01:00', '2024-11-03T01:00-04:00', 'earlier-overlap', true],
    [NY, '2024-11-03', '01:59', '2024-11-03T01:59-04:00', 'earlier-overlap', true],
    [NY, '2024-11-03', '02:00', '2024-11-03T02:00-05:00', 'none', true],
    [BERLIN, '2024-03-31', '02:00', '2024-03-31T03:00+02:00', 'shifted-forward', true],
    [BERLIN, '2024-03-31', '02:59', '2024-03-31T03:59+02:00', 'shifted-forward', true],
    [BERLIN, '2024-10-27', '02:00', '2024-10-27T02:00+02:00', 'earlier-overlap', true],
    [BERLIN, '2024-10-27', '02:30', '2024-10-27T02:30+02:00', 'earlier-overlap', true],
    [BERLIN, '2024-10-27', '03:00', '2024-10-27T03:00+01:00', 'none', true],
    [LORD_HOWE, '2024-10-06', '01:59', '2024-10-06T01:59+10:30', 'none', true],
    [LORD_HOWE, '2024-10-06', '02:00', '2024-10-06T02:30+11:00', 'shifted-forward', true],
    [LORD_HOWE, '2024-10-06', '02:15', '2024-10-06T02:45+11:00', 'shifted-forward', true],
    [LORD_HOWE, '2024-10-06', '02:30', '2024-10-06T02:30+11:00', 'none', true],
    [LORD_HOWE, '2024-04-07', '01:29', '2024-04-07T01:29+11:00', 'none', true],
    [LORD_HOWE, '2024-04-07', '01:30', '2024-04-07T01:30+11:00', 'earlier-overlap', true],
    [LORD_HOWE, '2024-04-07', '01:45', '2024-04-07T01:45+11:00', 'earlier-overlap', true],
    [LORD_HOWE, '2024-04-07', '02:00', '2024-04-07T02:00+10:30', 'none', true],
    [APIA, '2011-12-29', '23:59', '2011-12-29T23:59-10:00', 'none', true],
    [APIA, '2011-12-30', '00:00', '2011-12-31T00:00+14:00', 'shifted-forward', false],
    [APIA, '2011-12-30', '23:30', '2011-12-31T23:30+14:00', 'shifted-forward', false],
    [APIA, '2011-12-31', '00:00', '2011-12-31T00:00+14:00', 'none', true],
  ];
  for (const [zone, date, time, instant, adjustment, sameDate] of cases) {
    it(`${zone} ${date} ${time} → ${instant} ${adjustment}`, () => {
      const result = resolveLocalTime(date, time, zone);
      assert.equal(result.resolved.epochMilliseconds, at(instant));
      assert.equal(result.adjustment, adjustment);
      assert.equal(result.sameDate, sameDate);
    });
  }
});

describe('computeOccurrence', () => {
  // [case, schedule, date, zone, start, end, actual duration, nominal minutes, adjustments]
  const placed = [
    ['a window past midnight into spring-forward', window('22:00', '06:00'), '2024-03-09', NY,
      '2024-03-09T22:00-05:00', '2024-03-10T06:00-04:00', 7 * HOUR, 480, ['none', 'none']],
    ['a window past midnight into fall-back', window('22:00', '06:00'), '2024-11-02', NY,
      '2024-11-02T22:00-04:00', '2024-11-03T06:00-05:00', 9 * HOUR, 480, ['none', 'none']],
    ['a start inside the gap', window('02:30', '10:30'), '2024-03-10', NY,
      '2024-03-10T03:30-04:00', '2024-03-10T10:30-04:00', 7 * HOUR, 480, ['shifted-forward', 'none']],
    ['a window entirely inside the gap moves forward whole', window('02:10', '02:50'), '2024-03-10', NY,
      '2024-03-10T03:10-04:00', '2024-03-10T03:50-04:00', 40 * MINUTE, 40, ['shifted-forward', 'shifted-forward']],
    ['an end in the repeated hour', window('20:00', '01:30'), '2024-11-02', NY,
      '2024-11-02T20:00-04:00', '2024-11-03T01:30-04:00', 5.5 * HOUR, 330, ['none', 'earlier-overlap']],
    ['a window doubled by the overlap takes its first pass', window('01:00', '01:30'), '2024-11-03', NY,
      '2024-11-03T01:00-04:00', '2024-11-03T01:30-04:00', 30 * MINUTE, 30, ['earlier-overlap', 'earlier-overlap']],
    ['Berlin, over spring-forward', window('01:00', '09:00'), '2024-03-31', BERLIN,
      '2024-03-31T01:00+01:00', '2024-03-31T09:00+02:00', 7 * HOUR, 480, ['none', 'none']],
    ['Berlin, over fall-back', window('01:00', '09:00'), '2024-10-27', BERLIN,
      '2024-10-27T01:00+02:00', '2024-10-27T09:00+01:00', 9 * HOUR, 480, ['none', 'none']],
    ['Berlin, past midnight into fall-back', window('23:00', '07:00'), '2024-10-26', BERLIN,
      '2024-10-26T23:00+02:00', '2024-10-27T07:00+01:00', 9 * HOUR, 480, ['none', 'none']],
    ['Lord Howe, over its half-hour spring-forward', window('20:00', '04:00'), '2024-10-05', LORD_HOWE,
      '2024-10-05T20:00+10:30', '2024-10-06T04:00+11:00', 7.5 * HOUR, 480, ['none', 'none']],
    ['Lord Howe, over its half-hour fall-back', window('20:00', '04:00'), '2024-04-06', LORD_HOWE,
      '2024-04-06T20:00+11:00', '2024-04-07T04:00+10:30', 8.5 * HOUR, 480, ['none', 'none']],
    ['Lord Howe, a start in the half-hour gap', window('02:15', '03:00'), '2024-10-06', LORD_HOWE,
      '2024-10-06T02:45+11:00', '2024-10-06T03:00+11:00', 15 * MINUTE, 45, ['shifted-forward', 'none']],
    ['Apia, the day before the skipped day', window('08:00', '16:00'), '2011-12-29', APIA,
      '2011-12-29T08:00-10:00', '2011-12-29T16:00-10:00', 8 * HOUR, 480, ['none', 'none']],
    ['Apia, the day after the skipped day', window('08:00', '16:00'), '2011-12-31', APIA,
      '2011-12-31T08:00+14:00', '2011-12-31T16:00+14:00', 8 * HOUR, 480, ['none', 'none']],
    ['a leap day', window('12:00', '20:00'), '2024-02-29', BERLIN,
      '2024-02-29T12:00+01:00', '2024-02-29T20:00+01:00', 8 * HOUR, 480, ['none', 'none']],
  ];
  for (const [name, schedule, date, zone, start, end, duration, nominal, [startAdjustment, endAdjustment]] of placed) {
    it(name, () => {
      const result = computeOccurrence(schedule, date, zone);
      assert.equal(result.ok, true, result.reason);
      assert.deepEqual(result.occurrence, {
        id: occurrenceId(zone, date, schedule.eatingStart, schedule.eatingEnd),
        localStartDate: date,
        timeZone: zone,
        startsAtMs: at(start),
        endsAtMs: at(end),
        nominalMinutes: nominal,
        actualDurationMs: duration,
        adjustments: { start: startAdjustment, end: endAdjustment },
      });
    });
  }

  // [case, schedule, date, zone, reason]
  const refused = [
    ['a window swallowed by the half-hour gap', window('02:00', '02:30'), '2024-10-06', LORD_HOWE, 'collapsed-interval'],
    ['a window swallowed by the one-hour gap', window('02:00', '03:00'), '2024-03-10', NY, 'collapsed-interval'],
    ['a start pushed past its end', window('02:30', '03:00'), '2024-03-10', NY, 'collapsed-interval'],
    ['a start on the skipped day', window('08:00', '16:00'), '2011-12-30', APIA, 'skipped-date'],
    ['a skipped 23:30 moved past midnight', window('23:30', '07:00'), '2011-12-30', APIA, 'skipped-date'],
    ['an end on the skipped day', window('22:00', '06:00'), '2011-12-29', APIA, 'skipped-date'],
    ['an invalid schedule', window('12:00', '24:00'), '2024-06-15', NY, 'invalid-schedule'],
    ['an invalid schedule with an invalid zone', window('12:00', '12:00'), '2024-06-15', '+05:30', 'invalid-schedule'],
    ['an offset zone', window('12:00', '20:00'), '2024-06-15', '+05:30', 'invalid-zone'],
    ['an unknown zone with an invalid date', window('12:00', '20:00'), '2024-02-30', 'Mars/Base', 'invalid-zone'],
    ['30 February', window('12:00', '20:00'), '2024-02-30', NY, 'invalid-date'],
    ['29 February of a common year', window('12:00', '20:00'), '2023-02-29', NY, 'invalid-date'],
    ['month 13', window('12:00', '20:00'), '2024-13-01', NY, 'invalid-date'],
    ['a one-digit month', window('12:00', '20:00'), '2024-3-01', NY, 'invalid-date'],
    ['a date with a time', window('12:00', '20:00'), '2024-03-01T00:00', NY, 'invalid-date'],
    ['a date that is no text', window('12:00', '20:00'), 20240301, NY, 'invalid-date'],
  ];
  for (const [name, schedule, date, zone, reason] of refused) {
    it(`${name} → ${reason}`, () => assert.deepEqual(computeOccurrence(schedule, date, zone), { ok: false, reason }));
  }
});

describe('clockStatus', () => {
  /** The transition record the engine must give for an occurrence's edge. */
  const transition = (occurrence, kind, iso) => ({ id: `${occurrence}|${kind}`, occurrenceId: occurrence, kind, atMs: at(iso) });

  // [case, schedule, zone, now, phase, window start, window end, previous, next, eating occurrence date]
  const running = [
    ['eating late on the evening of D (22:00–06:00)', window('22:00', '06:00'), NY, '2024-06-15T23:00-04:00', 'eating',
      ['eating-start', '2024-06-15', '2024-06-15T22:00-04:00'], ['fasting-start', '2024-06-15', '2024-06-16T06:00-04:00'], '2024-06-15'],
    ['fasting on the morning of D+1 (22:00–06:00)', window('22:00', '06:00'), NY, '2024-06-16T07:00-04:00', 'fasting',
      ['fasting-start', '2024-06-15', '2024-06-16T06:00-04:00'], ['eating-start', '2024-06-16', '2024-06-16T22:00-04:00'], '2024-06-16'],
    ['eating across spring-forward', window('22:00', '06:00'), NY, '2024-03-09T23:00-05:00', 'eating',
      ['eating-start', '2024-03-09', '2024-03-09T22:00-05:00'], ['fasting-start', '2024-03-09', '2024-03-10T06:00-04:00'], '2024-03-09'],
    ['fasting after spring-forward', window('22:00', '06:00'), NY, '2024-03-10T07:00-04:00', 'fasting',
      ['fasting-start', '2024-03-09', '2024-03-10T06:00-04:00'], ['eating-start', '2024-03-10', '2024-03-10T22:00-04:00'], '2024-03-10'],
    ['eating in the second pass of the repeated hour', window('23:00', '07:00'), BERLIN, '2024-10-27T02:30+01:00', 'eating',
      ['eating-start', '2024-10-26', '2024-10-26T23:00+02:00'], ['fasting-start', '2024-10-26', '2024-10-27T07:00+01:00'], '2024-10-26'],
    ['a window doubled by the overlap, first pass', window('01:00', '01:30'), NY, '2024-11-03T01:15-04:00', 'eating',
      ['eating-start', '2024-11-03', '2024-11-03T01:00-04:00'], ['fasting-start', '2024-11-03', '2024-11-03T01:30-04:00'], '2024-11-03'],
    ['a window doubled by the overlap, second pass is fasting', window('01:00', '01:30'), NY, '2024-11-03T01:15-05:00', 'fasting',
      ['fasting-start', '2024-11-03', '2024-11-03T01:30-04:00'], ['eating-start', '2024-11-04', '2024-11-04T01:00-05:00'], '2024-11-04'],
    ['Lord Howe, eating over the half-hour gap', window('20:00', '04:00'), LORD_HOWE, '2024-10-06T03:00+11:00', 'eating',
      ['eating-start', '2024-10-05', '2024-10-05T20:00+10:30'], ['fasting-start', '2024-10-05', '2024-10-06T04:00+11:00'], '2024-10-05'],
    ['Apia, eating the day after the skipped day', window('08:00', '16:00'), APIA, '2011-12-31T09:00+14:00', 'eating',
      ['eating-start', '2011-12-31', '2011-12-31T08:00+14:00'], ['fasting-start', '2011-12-31', '2011-12-31T16:00+14:00'], '2011-12-31'],
    ['Apia, fasting once the skipped day is out of the way', window('08:00', '16:00'), APIA, '2011-12-31T17:00+14:00', 'fasting',
      ['fasting-start', '2011-12-31', '2011-12-31T16:00+14:00'], ['eating-start', '2012-01-01', '2012-01-01T08:00+14:00'], '2012-01-01'],
  ];
  for (const [name, schedule, zone, now, phase, [previousKind, previousDate, previousAt], [nextKind, nextDate, nextAt], eatingDate] of running) {
    it(name, () => {
      const status = clockStatus(schedule, at(now), zone);
      const { eatingStart, eatingEnd } = schedule;
      assert.equal(status.status, 'running', status.reason);
      assert.equal(status.phase, phase);
      assert.equal(status.timeZone, zone);
      assert.deepEqual(status.nominal, windowDurations(schedule));
      assert.deepEqual(status.previousTransition,
        transition(occurrenceId(zone, previousDate, eatingStart, eatingEnd), previousKind, previousAt));
      assert.deepEqual(status.nextTransition,
        transition(occurrenceId(zone, nextDate, eatingStart, eatingEnd), nextKind, nextAt));
      assert.equal(status.eatingOccurrence.id, occurrenceId(zone, eatingDate, eatingStart, eatingEnd));
      assert.deepEqual(status.window, {
        startsAtMs: at(previousAt),
        endsAtMs: at(nextAt),
        elapsedMs: at(now) - at(previousAt),
        remainingMs: at(nextAt) - at(now),
        actualDurationMs: at(nextAt) - at(previousAt),
      });
    });
  }

  it('counts the window in real time across a clock change', () => {
    // 23:00 CEST to 07:00 CET is nine hours; at 02:30 CET four and a half are gone.
    const status = clockStatus(window('23:00', '07:00'), at('2024-10-27T02:30+01:00'), BERLIN);
    assert.deepEqual(status.window, {
      startsAtMs: at('2024-10-26T23:00+02:00'),
      endsAtMs: at('2024-10-27T07:00+01:00'),
      elapsedMs: 16_200_000,
      remainingMs: 16_200_000,
      actualDurationMs: 32_400_000,
    });
    // 01:30 EDT to 01:00 EST the next night is 24 h 30 min; at 01:15 EST 45 minutes are gone.
    const fasting = clockStatus(window('01:00', '01:30'), at('2024-11-03T01:15-05:00'), NY);
    assert.deepEqual([fasting.window.elapsedMs, fasting.window.remainingMs, fasting.window.actualDurationMs],
      [2_700_000, 85_500_000, 88_200_000]);
  });

  // [case, schedule, zone, now, status]
  const other = [
    ['no schedule', null, NY, '2024-06-15T12:00Z', { status: 'example' }],
    ['a paused schedule', window('22:00', '06:00', false), NY, '2024-06-15T12:00Z',
      { status: 'paused', nominal: { eatingMinutes: 480, fastingMinutes: 960 } }],
    ['an invalid schedule', window('12:00', '12:00'), NY, '2024-06-15T12:00Z', { status: 'conflict', reason: 'invalid-schedule' }],
    ["today's window swallowed by the gap", window('02:30', '03:00'), NY, '2024-03-10T12:00-04:00', { status: 'conflict', reason: 'collapsed-interval' }],
    ["today's window ends on the skipped day", window('22:00', '06:00'), APIA, '2011-12-29T12:00-10:00', { status: 'conflict', reason: 'skipped-date' }],
    ['fasting over the skipped day, from before it', window('08:00', '16:00'), APIA, '2011-12-29T17:00-10:00', { status: 'conflict', reason: 'skipped-date' }],
    ['fasting over the skipped day, from after it', window('08:00', '16:00'), APIA, '2011-12-31T07:00+14:00', { status: 'conflict', reason: 'skipped-date' }],
    // 03:00–02:30: the end of 03-09's window is pushed to 03:30 EDT, past 03-10's start at 03:00 EDT.
    ['two windows both holding now', window('03:00', '02:30'), NY, '2024-03-10T03:15-04:00', { status: 'conflict', reason: 'overlapping-occurrences' }],
    ['a window the next one starts inside', window('03:00', '02:30'), NY, '2024-03-10T01:00-05:00', { status: 'conflict', reason: 'overlapping-occurrences' }],
    ['an offset zone', window('12:00', '20:00'), '+05:30', '2024-06-15T12:00Z', { status: 'time-unavailable' }],
    ['an empty zone', window('12:00', '20:00'), '', '2024-06-15T12:00Z', { status: 'time-unavailable' }],
    ['an unknown zone, even with no schedule', null, 'Etc/Unknown', '2024-06-15T12:00Z', { status: 'time-unavailable' }],
  ];
  for (const [name, schedule, zone, now, expected] of other) {
    it(`${name} → ${expected.status} ${expected.reason ?? ''}`, () => assert.deepEqual(clockStatus(schedule, at(now), zone), expected));
  }

  const badNow = [['before 1970', -1], ['after 2099', 4102444800000], ['a fraction', 1718452800000.5], ['not a number', Number.NaN], ['text', '1718452800000']];
  for (const [name, now] of badNow) {
    it(`now ${name} → time-unavailable`, () => assert.deepEqual(clockStatus(window('12:00', '20:00'), now, NY), { status: 'time-unavailable' }));
  }
  it('still runs at the last millisecond of 2099', () => {
    assert.equal(clockStatus(window('12:00', '20:00'), 4102444799999, 'UTC').status, 'running');
  });
});

describe('nextReminder', () => {
  // A summer day in New York (EDT): the window 12:00–20:00 of 2024-06-15.
  const day = occurrenceId(NY, '2024-06-15', '12:00', '20:00');
  const nextDay = occurrenceId(NY, '2024-06-16', '12:00', '20:00');
  const reminder = (occurrence, kind, iso) => ({ id: `${occurrence}|${kind}`, occurrenceId: occurrence, kind, atMs: at(iso) });
  // [case, schedule, now (ms), expected]
  const cases = [
    ['1 ms before the start', window('12:00', '20:00'), at('2024-06-15T12:00-04:00') - 1, reminder(day, 'eating-start', '2024-06-15T12:00-04:00')],
    ['exactly at the start', window('12:00', '20:00'), at('2024-06-15T12:00-04:00'), reminder(day, 'eating-ending', '2024-06-15T19:00-04:00')],
    ['1 ms before the hour-left alert', window('12:00', '20:00'), at('2024-06-15T19:00-04:00') - 1, reminder(day, 'eating-ending', '2024-06-15T19:00-04:00')],
    ['exactly at the hour-left alert', window('12:00', '20:00'), at('2024-06-15T19:00-04:00'), reminder(day, 'fasting-start', '2024-06-15T20:00-04:00')],
    ['exactly at the end', window('12:00', '20:00'), at('2024-06-15T20:00-04:00'), reminder(nextDay, 'eating-start', '2024-06-16T12:00-04:00')],
    ['a window of exactly one hour', window('12:00', '13:00'), at('2024-06-15T12:00-04:00'),
      reminder(occurrenceId(NY, '2024-06-15', '12:00', '13:00'), 'fasting-start', '2024-06-15T13:00-04:00')],
    ['a window of 61 minutes', window('12:00', '13:01'), at('2024-06-15T12:00-04:00'),
      reminder(occurrenceId(NY, '2024-06-15', '12:00', '13:01'), 'eating-ending', '2024-06-15T12:01-04:00')],
    // The hour-left alert is one real hour before the end: 05:00 EDT, not 05:00 wall time minus a skipped hour.
    ['the hour-left alert after spring-forward', window('22:00', '06:00'), at('2024-03-09T23:00-05:00'),
      reminder(occurrenceId(NY, '2024-03-09', '22:00', '06:00'), 'eating-ending', '2024-03-10T05:00-04:00')],
    ['the hour-left alert after fall-back', window('22:00', '06:00'), at('2024-11-02T23:00-04:00'),
      reminder(occurrenceId(NY, '2024-11-02', '22:00', '06:00'), 'eating-ending', '2024-11-03T05:00-05:00')],
    ['a paused schedule', window('12:00', '20:00', false), at('2024-06-15T12:00-04:00'), undefined],
    ['no schedule', null, at('2024-06-15T12:00-04:00'), undefined],
  ];
  for (const [name, schedule, now, expected] of cases) {
    it(name, () => assert.deepEqual(nextReminder(schedule, now, NY), expected));
  }
});

describe('planReminders', () => {
  const kindsOf = (plan) => plan.map((reminder) => reminder.kind);
  const assertAscending = (plan) => plan.forEach((reminder, index) => {
    if (index > 0) assert.ok(reminder.atMs > plan[index - 1].atMs, `alert ${index} is not after the one before`);
  });

  it('plans three alerts a day for the next seven days', () => {
    const plan = planReminders(window('12:00', '20:00'), at('2024-06-15T10:00-04:00'), NY);
    assert.equal(plan.length, 21);
    assertAscending(plan);
    assert.deepEqual(kindsOf(plan.slice(0, 3)), ['eating-start', 'eating-ending', 'fasting-start']);
    assert.deepEqual(plan.slice(0, 3).map((r) => r.atMs),
      [at('2024-06-15T12:00-04:00'), at('2024-06-15T19:00-04:00'), at('2024-06-15T20:00-04:00')]);
    assert.equal(plan.at(-1).id, `${occurrenceId(NY, '2024-06-21', '12:00', '20:00')}|fasting-start`);
    assert.equal(new Set(plan.map((r) => r.id)).size, 21);
  });

  it('takes an alert exactly seven days ahead and none a millisecond later', () => {
    const fromStart = planReminders(window('12:00', '20:00'), at('2024-06-15T12:00-04:00'), NY);
    assert.equal(fromStart.length, 21);
    assert.equal(fromStart[0].kind, 'eating-ending');
    assert.deepEqual(fromStart.at(-1), {
      id: `${occurrenceId(NY, '2024-06-22', '12:00', '20:00')}|eating-start`,
      occurrenceId: occurrenceId(NY, '2024-06-22', '12:00', '20:00'),
      kind: 'eating-start',
      atMs: at('2024-06-22T12:00-04:00'),
    });
    const fromJustBefore = planReminders(window('12:00', '20:00'), at('2024-06-15T12:00-04:00') - 1, NY);
    assert.equal(fromJustBefore.length, 21);
    assert.equal(fromJustBefore.at(-1).atMs, at('2024-06-21T20:00-04:00'));
  });

  it('follows the clock change night by night', () => {
    const plan = planReminders(window('22:00', '06:00'), at('2024-03-09T12:00-05:00'), NY);
    assert.equal(plan.length, 21);
    assert.deepEqual(plan.slice(0, 4).map((r) => [r.kind, r.atMs]), [
      ['eating-start', at('2024-03-09T22:00-05:00')],
      ['eating-ending', at('2024-03-10T05:00-04:00')],
      ['fasting-start', at('2024-03-10T06:00-04:00')],
      ['eating-start', at('2024-03-10T22:00-04:00')],
    ]);
  });

  it('plans only start and end for a window of one hour', () => {
    const plan = planReminders(window('12:00', '13:00'), at('2024-06-15T10:00-04:00'), NY);
    assert.equal(plan.length, 14);
    assert.ok(!kindsOf(plan).includes('eating-ending'));
  });

  it('stops where the clock reaches a conflict', () => {
    // After 12-29's window the fasting stretch runs over the skipped day.
    const plan = planReminders(window('08:00', '16:00'), at('2011-12-29T07:00-10:00'), APIA);
    assert.deepEqual(plan.map((r) => [r.kind, r.atMs]), [
      ['eating-start', at('2011-12-29T08:00-10:00')],
      ['eating-ending', at('2011-12-29T15:00-10:00')],
      ['fasting-start', at('2011-12-29T16:00-10:00')],
    ]);
  });

  const empty = [
    ['a paused schedule', window('12:00', '20:00', false), '2024-06-15T10:00-04:00'],
    ['no schedule', null, '2024-06-15T10:00-04:00'],
    ['an invalid schedule', window('12:00', '12:00'), '2024-06-15T10:00-04:00'],
    ['a conflict today', window('02:30', '03:00'), '2024-03-10T12:00-04:00'],
  ];
  for (const [name, schedule, now] of empty) {
    it(`plans nothing for ${name}`, () => assert.deepEqual(planReminders(schedule, at(now), NY), []));
  }
});

describe('clock times', () => {
  it('converts between clock times and minutes of the day', () => {
    const cases = [['00:00', 0], ['00:01', 1], ['09:05', 545], ['12:00', 720], ['23:59', 1439]];
    for (const [text, minutes] of cases) {
      assert.equal(minutesOfDay(text), minutes);
      assert.equal(toClockTime(minutes), text);
    }
    for (const bad of ['24:00', '7:00', '07:60', '07:00 ', '']) assert.throws(() => minutesOfDay(bad), { name: 'ZodError' });
  });

  it('measures the nominal window by the wall clock', () => {
    const cases = [[['12:00', '20:00'], 480, 960], [['22:00', '06:00'], 480, 960], [['00:00', '23:59'], 1439, 1], [['23:59', '00:00'], 1, 1439]];
    for (const [[start, end], eatingMinutes, fastingMinutes] of cases) {
      assert.deepEqual(windowDurations(window(start, end)), { eatingMinutes, fastingMinutes });
    }
    assert.throws(() => windowDurations(window('12:00', '12:00')), { name: 'ZodError' });
  });

  it('reads the wall-clock time of an instant', () => {
    const cases = [
      ['2024-11-03T06:15Z', NY, '01:15'],
      ['2024-11-03T05:15Z', NY, '01:15'],
      ['2024-10-05T15:30Z', LORD_HOWE, '02:30'],
      ['2011-12-30T10:00Z', APIA, '00:00'],
      ['2024-06-15T23:59Z', 'UTC', '23:59'],
    ];
    for (const [instant, zone, expected] of cases) assert.equal(localClockTime(at(instant), zone), expected, `${instant} in ${zone}`);
  });

  it('tells whether a time falls in the quiet hours', () => {
    const overnight = { start: '22:00', end: '07:00' };
    const midday = { start: '13:00', end: '14:00' };
    const cases = [
      ['22:00', overnight, true], ['21:59', overnight, false], ['00:00', overnight, true],
      ['06:59', overnight, true], ['07:00', overnight, false],
      ['13:00', midday, true], ['13:59', midday, true], ['14:00', midday, false], ['12:59', midday, false],
      ['13:00', null, false],
    ];
    for (const [time, quiet, expected] of cases) assert.equal(inQuietHours(time, quiet), expected, `${time} in ${JSON.stringify(quiet)}`);
  });
});

describe('presets', () => {
  it('lists the four plans in order', () => {
    assert.deepEqual(schedulePresets.map(({ id, eatingMinutes, fastingMinutes }) => [id, eatingMinutes, fastingMinutes]),
      [['14:10', 600, 840], ['16:8', 480, 960], ['18:6', 360, 1080], ['20:4', 240, 1200]]);
  });

  it('makes the schedule of a preset, wrapping past midnight', () => {
    assert.equal(JSON.stringify(scheduleFromPreset('16:8', '12:00')),
      '{"schemaVersion":1,"eatingStart":"12:00","eatingEnd":"20:00","timeZonePolicy":"follow-device","enabled":true}');
    assert.deepEqual(scheduleFromPreset('20:4', '22:30', false), window('22:30', '02:30', false));
    assert.deepEqual(scheduleFromPreset('14:10', '14:00'), window('14:00', '00:00'));
    assert.deepEqual(scheduleFromPreset('18:6', '23:59'), window('23:59', '05:59'));
  });

  it('refuses an unknown preset and a bad start', () => {
    assert.throws(() => scheduleFromPreset('12:12', '12:00'), { name: 'RangeError', message: 'Unknown preset.' });
    assert.throws(() => scheduleFromPreset('16:8', '24:00'), { name: 'ZodError' });
  });
});

describe('transitions and texts', () => {
  it('places "eating-start" at the start and every other kind at the end', () => {
    const occurrence = { id: 'v1|UTC|2024-06-15|12:00|20:00', startsAtMs: 1, endsAtMs: 2 };
    assert.deepEqual(transitionOf(occurrence, 'eating-start'),
      { id: 'v1|UTC|2024-06-15|12:00|20:00|eating-start', occurrenceId: occurrence.id, kind: 'eating-start', atMs: 1 });
    assert.equal(transitionOf(occurrence, 'fasting-start').atMs, 2);
    assert.equal(transitionOf(occurrence, 'eating-ending').atMs, 2);
  });

  it('gives each alert the texts the desktop notifications use', () => {
    assert.deepEqual(reminderText('eating-start'), { title: 'Eating window is open', body: 'Your scheduled eating window has started.' });
    assert.deepEqual(reminderText('eating-ending'), { title: 'Eating window ends in 1 hour', body: 'Your scheduled eating window closes in one hour.' });
    assert.deepEqual(reminderText('fasting-start'), { title: 'Eating window has ended', body: 'Your scheduled fasting window has started.' });
  });
});
