// The alerts of a schedule: the next one, a week's plan, and their texts.
import { clockStatus } from './status.js';

const HOUR_MS = 3_600_000;
const PLAN_HORIZON_MS = 604_800_000;
const MAX_PLANNED = 32;

/**
 * The next alert strictly after `now`, or undefined while the clock is not running.
 * @param {import('../types.js').Schedule | null} schedule
 * @param {number} now
 * @param {string} zone
 * @returns {import('../types.js').Transition | undefined}
 */
export function nextReminder(schedule, now, zone) {
  const status = clockStatus(schedule, now, zone);
  if (status.status !== 'running') return undefined;
  const occurrence = status.eatingOccurrence;
  const endingAtMs = occurrence.endsAtMs - HOUR_MS;
  // A window of an hour or less has no "ends in 1 hour" alert.
  if (status.phase === 'eating' && endingAtMs > now && endingAtMs > occurrence.startsAtMs) {
    return {
      id: `${occurrence.id}|eating-ending`,
      occurrenceId: occurrence.id,
      kind: 'eating-ending',
      atMs: endingAtMs,
    };
  }
  return status.nextTransition;
}

/**
 * The alerts of the coming seven days (exactly seven days ahead is still
 * included), at most 32, strictly ascending.
 * @param {import('../types.js').Schedule | null} schedule
 * @param {number} now
 * @param {string} zone
 */
export function planReminders(schedule, now, zone) {
  /** @type {import('../types.js').Transition[]} */
  const plan = [];
  let cursor = now;
  while (plan.length < MAX_PLANNED) {
    const reminder = nextReminder(schedule, cursor, zone);
    if (reminder === undefined || reminder.atMs > now + PLAN_HORIZON_MS) break;
    plan.push(reminder);
    cursor = reminder.atMs;
  }
  return plan;
}

const TEXTS = {
  'eating-start': {
    title: 'Eating window is open',
    body: 'Your scheduled eating window has started.',
  },
  'eating-ending': {
    title: 'Eating window ends in 1 hour',
    body: 'Your scheduled eating window closes in one hour.',
  },
  'fasting-start': {
    title: 'Eating window has ended',
    body: 'Your scheduled fasting window has started.',
  },
};

/**
 * The title and body of an alert; the back end's notifications use the same texts.
 * @param {import('../types.js').ReminderKind} kind
 */
export function reminderText(kind) {
  const { title, body } = TEXTS[kind];
  return { title, body };
}
