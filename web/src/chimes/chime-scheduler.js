// Decides once a second whether an eating-window alert is due while the page
// is visible: it raises "clock-reminder" for the shell's notice and plays the
// chime. An alert is marked only by a tick that comes at most 2.5 s after its
// time and after the previous tick, with nothing changed in between; one that
// fell due while the page was hidden, throttled or changed is skipped rather
// than marked late.
import { inQuietHours, localClockTime, nextReminder } from '../schedule/engine.js';

/**
 * @typedef {import('../types.js').Transition} Transition
 * @typedef {import('../types.js').Preferences} Preferences
 */

const WINDOW_MS = 2500;
const REMEMBERED = 64;
const MINUTE_MS = 60_000;

const pageVisible = () => document.visibilityState === 'visible';
/** @param {Transition} reminder */
const raiseReminder = (reminder) => window.dispatchEvent(new window.CustomEvent('clock-reminder', { detail: reminder }));

export class ChimeScheduler {
  /**
   * @param {{ready: boolean, play: (reminder: Transition, sound: import('../types.js').Sound) => unknown}} audio
   * @param {{singleInstance: boolean, canPlayAudio: () => boolean}} options
   * @param {{visible?: () => boolean, raise?: (reminder: Transition) => void}} [page] for tests
   */
  constructor(audio, options, { visible = pageVisible, raise = raiseReminder } = {}) {
    this.audio = audio;
    this.options = options;
    this.visible = visible;
    this.raise = raise;
    /** @type {Transition | undefined} */
    this.next = undefined;
    this.lastTick = 0;
    this.signature = '';
    this.generation = 0;
    /** @type {string[]} */
    this.delivered = [];
    /** @type {{signature: string, minute: number, from: number, alert: Transition} | null} */
    this.upcoming = null;
  }

  /**
   * `nextReminder` places five days of the schedule in the zone's rules. Its
   * answer stays the next alert until that alert's time, as long as the
   * schedule and zone stay and the minute does not change (alerts and clock
   * changes fall on whole minutes, the date changes only at a minute's
   * start), so it is worked out once a minute rather than every second.
   * @param {import('../types.js').Schedule | null} schedule
   * @param {number} now
   * @param {string} zone
   * @param {string} signature
   */
  nextAlert(schedule, now, zone, signature) {
    const kept = this.upcoming;
    if (kept !== null && kept.signature === signature && kept.minute === Math.floor(now / MINUTE_MS) &&
      kept.from <= now && now < kept.alert.atMs) {
      return kept.alert;
    }
    const alert = nextReminder(schedule, now, zone);
    this.upcoming = alert === undefined ? null : { signature, minute: Math.floor(now / MINUTE_MS), from: now, alert };
    return alert;
  }

  /**
   * @param {Transition | undefined} alert
   * @param {string} signature
   * @param {boolean} active
   * @param {number} now
   * @returns {alert is Transition}
   */
  isDue(alert, signature, active, now) {
    return signature === this.signature && active && this.lastTick > 0 &&
      now - this.lastTick >= 0 && now - this.lastTick <= WINDOW_MS &&
      alert !== undefined && this.lastTick < alert.atMs && alert.atMs <= now &&
      now - alert.atMs <= WINDOW_MS && !this.delivered.includes(alert.id);
  }

  /**
   * @param {Preferences} preferences
   * @param {number} now
   * @param {string} zone
   */
  tick(preferences, now, zone) {
    const signature = JSON.stringify([preferences.schedule, preferences.sound, zone]);
    const visible = this.visible();
    const active = visible;
    const alert = this.next;
    if (this.isDue(alert, signature, active, now)) this.deliver(alert, preferences, now, zone, visible);

    this.signature = signature;
    this.next = active ? this.nextAlert(preferences.schedule, now, zone, signature) : undefined;
    this.lastTick = active ? now : 0;
  }

  /**
   * @param {Transition} alert
   * @param {Preferences} preferences
   * @param {number} now
   * @param {string} zone
   * @param {boolean} visible
   */
  deliver(alert, preferences, now, zone, visible) {
    this.delivered.push(alert.id);
    if (this.delivered.length > REMEMBERED) this.delivered.shift();
    if (visible) this.raise(alert);
    if (inQuietHours(localClockTime(now, zone), preferences.sound.quietHours)) return;

    const generation = this.generation;
    Promise.resolve().then(() => {
      if (generation !== this.generation) return;
      if (this.visible() && preferences.sound.enabled && this.audio.ready && this.options.canPlayAudio()) {
        this.audio.play(alert, preferences.sound);
      }
    });
  }

  reset() {
    this.next = undefined;
    this.lastTick = 0;
    this.signature = '';
    this.generation += 1;
    this.upcoming = null;
  }
}
