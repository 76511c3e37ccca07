// The page's entry module.
import './styles/index.css';
import { deviceTimeZone } from './device-time.js';
import { invokeCommand } from './dom.js';
import { loadModule } from './module-loader.js';
import { applyTheme } from './theme.js';

// Start-up, each step waiting for the one before. The settings store, the
// chimes, native reminder planning and the interface join this sequence as
// they arrive; until then the page mounts nothing.
async function startPage() {
  applyTheme('system');
  // The zone native reminders will be planned for.
  const reminderZone = await invokeCommand('system_time_zone').catch(() => deviceTimeZone());
  const tracker = await (await loadModule('logging')).createDesktopLogging();
  const updater = await (await loadModule('updates')).createDesktopUpdater(() => tracker.prepareUpdate());
  const root = document.getElementById('app');
  if (!root) throw new Error('Application root missing.');
  return { reminderZone, tracker, updater, root };
}

startPage();
