// The object through which the views reach the back end and the chimes.
import { deviceTimeZone } from '../device-time.js';
import { notificationsPermitted, readOptions } from './desktop-options.js';

const WINDOW = { label: 'main' };

/**
 * @typedef {import('../types.js').DesktopOptions} DesktopOptions
 * @typedef {import('../types.js').Preferences} Preferences
 */

/**
 * @param {object} context
 * @param {import('../types.js').Invoke} context.invoke
 * @param {import('../chimes/chime-audio.js').ChimeAudio} context.audio the chime player
 * @param {import('../chimes/chime-scheduler.js').ChimeScheduler} context.scheduler the chime scheduler
 * @param {ReturnType<typeof import('./reminder-planner.js').createReminderPlanner>} context.planner
 * @param {{get: () => DesktopOptions, set: (options: DesktopOptions) => void}} context.options the desktop options
 * @param {() => Preferences} context.preferences the store's current preferences
 * @param {() => number} [context.now]
 * @param {() => string} [context.deviceZone]
 * @returns {import('../types.js').PlatformAdapter}
 */
export function createPlatformAdapter({
  invoke, audio, scheduler, planner, options, preferences,
  now = Date.now, deviceZone = deviceTimeZone,
}) {
  /** @param {boolean} value */
  const setFullScreen = (value) => invoke('plugin:window|set_fullscreen', { ...WINDOW, value });

  /** @param {DesktopOptions} next */
  async function updateDesktopOptions(next) {
    try {
      const chosen = readOptions(next);
      if (chosen === null) return false;
      if (chosen.notifications && !options.get().notifications && !(await notificationsPermitted(invoke))) {
        // The shell grants notifications exactly while the desktop has a
        // notification service, so its no names the missing service.
        const granted = await invoke('plugin:notification|is_permission_granted', {});
        return granted === false ? 'no-notification-service' : false;
      }
      await invoke('set_desktop_options', { options: chosen });
      options.set(chosen);
      planner.forgetPlan();
      planner.planNativeReminders(preferences(), now());
      return true;
    } catch {
      return false;
    }
  }

  return {
    surface: 'desktop',
    audio,
    openPublication: (/** @type {string} */ publicationId) => invoke('open_publication', { publicationId }).then(() => {}),
    resetReminders() {
      scheduler.reset();
      planner.forgetPlan();
      return planner.sendReminders([], deviceZone());
    },
    /**
     * @param {Preferences} current
     * @param {number} at
     * @param {string} zone
     */
    tick(current, at, zone) {
      scheduler.tick(current, at, zone);
      planner.planNativeReminders(current, at);
    },
    saveFile: (/** @type {string} */ contents) => invoke('save_backup', { contents }),
    readFile: () => invoke('read_backup', {}),
    async fullScreen() {
      const full = await invoke('plugin:window|is_fullscreen', WINDOW);
      await setFullScreen(!full);
    },
    exitFullScreen: () => setFullScreen(false),
    desktop: {
      get options() {
        return options.get();
      },
      update: updateDesktopOptions,
      quit: () => invoke('quit_app', {}),
      updates: null,
    },
    logging: null,
  };
}
