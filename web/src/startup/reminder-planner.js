// Native reminder planning: turns the schedule into the upcoming reminders and
// hands them to the back end's reminder thread, which shows them as desktop
// notifications even while the page is hidden.
import { inQuietHours, localClockTime, planReminders } from '../schedule/engine.js';

/**
 * @typedef {import('../types.js').Preferences} Preferences
 * @typedef {{id: string, atMs: number, kind: import('../types.js').ReminderKind, audible: boolean}} ReminderItem
 */

const REPLAN_AFTER_MS = 3_600_000;
// A reminder this close is left to the page; the back end might show it late.
const LEAD_MS = 50;

/**
 * @param {object} context
 * @param {import('../types.js').Invoke} context.invoke
 * @param {() => {notifications: boolean}} context.options the current desktop options
 * @param {string} context.zone the zone to plan for until the first heartbeat
 * @param {() => number} [context.now] the page's clock
 * @param {() => void} [context.unavailable] tells the page the back end refused a plan
 */
export function createReminderPlanner({
  invoke, options, zone,
  now = Date.now,
  // The window's own constructor: the event must belong to the window it is sent on.
  unavailable = () => window.dispatchEvent(new window.Event('native-reminders-unavailable')),
}) {
  const state = { reminderZone: zone, planSignature: '', lastPlanAt: 0, reminderChain: Promise.resolve(true) };

  /**
   * Queues one `replace_reminders`; resolves whether the back end took it.
   * @param {ReminderItem[]} items
   * @param {string} planZone
   * @returns {Promise<boolean>}
   */
  function sendReminders(items, planZone) {
    state.reminderChain = state.reminderChain.then(async () => {
      // Filtered only when the call starts: one that waited behind a slow call
      // never sends a reminder that is already due.
      const due = now() + LEAD_MS;
      try {
        await invoke('replace_reminders', { items: items.filter((item) => item.atMs > due), zone: planZone });
        return true;
      } catch {
        unavailable();
        return false;
      }
    });
    return state.reminderChain;
  }

  /**
   * @param {Preferences} preferences
   * @param {number} at
   * @param {string} planZone
   * @returns {ReminderItem[]}
   */
  function plannedItems(preferences, at, planZone) {
    const { sound } = preferences;
    const audible = sound.enabled && sound.volume > 0;
    return planReminders(preferences.schedule, at, planZone)
      .filter((reminder) => !inQuietHours(localClockTime(reminder.atMs, planZone), sound.quietHours))
      .map(({ id, atMs, kind }) => ({ id, atMs, kind, audible }));
  }

  /**
   * Re-plans when the plan's inputs changed, the clock went back, or an hour passed.
   * @param {Preferences} preferences
   * @param {number} at
   */
  function planNativeReminders(preferences, at) {
    const planZone = state.reminderZone;
    const notifications = options().notifications;
    const signature = JSON.stringify([preferences.schedule, preferences.sound, notifications, planZone]);
    const elapsed = at - state.lastPlanAt;
    if (signature === state.planSignature && elapsed >= 0 && elapsed < REPLAN_AFTER_MS) return undefined;
    state.planSignature = signature;
    state.lastPlanAt = at;
    return sendReminders(notifications ? plannedItems(preferences, at, planZone) : [], planZone);
  }

  return {
    state,
    planNativeReminders,
    sendReminders,
    /** The next plan is sent whatever its signature. */
    forgetPlan() {
      state.planSignature = '';
    },
    /**
     * Every heartbeat carries the system's zone; an empty one is planned for too and refused.
     * @param {string} nextZone
     */
    setZone(nextZone) {
      state.reminderZone = nextZone;
    },
  };
}
