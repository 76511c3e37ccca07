// The page's start-up, each step waiting for the one before: store, chimes,
// desktop options, the reminder zone, the adapter, the tracker and update
// modules, the stored settings, the interface, and last the heartbeat.
import { deviceTimeZone } from '../device-time.js';
import { invokeCommand, listenEvent } from '../dom/index.js';
import { loadModule as loadOnDemand } from '../module-loader.js';
import { mountApp } from '../app/mount-app.js';
import { ChimeAudio } from '../chimes/chime-audio.js';
import { ChimeScheduler } from '../chimes/chime-scheduler.js';
import { createStateRepository } from '../settings/state-commands.js';
import { SettingsStore } from '../settings/store.js';
import { desktopOptionsOff, readOptions } from './desktop-options.js';
import { createPlatformAdapter } from './platform-adapter.js';
import { createReminderPlanner } from './reminder-planner.js';

const BLOCKING_SAVES = new Set(['saving', 'failed', 'protected']);

/** @param {import('../types.js').Invoke} invoke */
async function systemZone(invoke) {
  try {
    const zone = await invoke('system_time_zone', {});
    if (typeof zone === 'string') return zone;
  } catch {
    // Planned for the web view's zone instead.
  }
  return deviceTimeZone();
}

/**
 * @param {object} [context] what tests replace
 * @param {import('../types.js').Invoke} [context.invoke]
 * @param {typeof listenEvent} [context.listen]
 * @param {typeof loadOnDemand} [context.loadModule]
 * @param {() => AudioContext} [context.createAudioContext]
 * @param {typeof mountApp} [context.mount]
 * @returns {Promise<{store: SettingsStore, adapter: import('../types.js').PlatformAdapter,
 *   planner: ReturnType<typeof createReminderPlanner>, dispose: () => void} | null>}
 *   null when the back end refused the first update status and nothing was mounted
 */
export async function startPage({
  invoke = invokeCommand,
  listen = listenEvent,
  loadModule = loadOnDemand,
  createAudioContext = () => new AudioContext(),
  mount = mountApp,
} = {}) {
  let desktopOptions = desktopOptionsOff();
  const options = { get: () => desktopOptions, set: (/** @type {import('../types.js').DesktopOptions} */ next) => { desktopOptions = next; } };

  // A successful clear also deleted the stored desktop options.
  const repository = createStateRepository({ invoke, onCleared: () => options.set(desktopOptionsOff()) });
  const store = new SettingsStore(repository);

  const audio = new ChimeAudio({ createContext: createAudioContext });
  const scheduler = new ChimeScheduler(audio, {
    singleInstance: true,
    // With desktop notifications on, a window without focus leaves alerts to them.
    canPlayAudio: () => !desktopOptions.notifications || document.hasFocus(),
  });

  desktopOptions = readOptions(await invoke('desktop_options', {}).catch(() => null)) ?? desktopOptionsOff();
  const planner = createReminderPlanner({ invoke, options: options.get, zone: await systemZone(invoke) });
  const adapter = createPlatformAdapter({
    invoke, audio, scheduler, planner, options, preferences: () => store.preferences,
  });

  const tracker = await (await loadModule('logging')).createDesktopLogging();
  adapter.logging = tracker;
  const canInstall = () => {
    if (BLOCKING_SAVES.has(store.saving)) return false;
    return typeof tracker?.prepareUpdate === 'function' ? tracker.prepareUpdate() : true;
  };
  const updates = await loadModule('updates');
  try {
    adapter.desktop.updates = await updates.createDesktopUpdater(canInstall);
  } catch {
    // The back end refused the first update status: the page stays empty.
    return null;
  }

  await store.load();
  const root = document.getElementById('app');
  if (!root) throw new Error('Application root missing.');
  const dispose = mount(root, store, adapter);

  await listen('clock-heartbeat', (event) => {
    planner.setZone(typeof event.payload === 'string' ? event.payload : '');
    planner.planNativeReminders(store.preferences, Date.now());
  });
  return { store, adapter, planner, dispose };
}
