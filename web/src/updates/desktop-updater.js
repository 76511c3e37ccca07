// Placeholder of the update dialog's handle until the update feature's page
// side arrives. Like the real one it waits for the back end's first update
// status, so a refused status stops the page's start-up.
import { invokeCommand } from '../dom.js';

/**
 * @param {() => boolean | Promise<boolean>} canInstall whether an installation may start now
 * @param {{invoke?: typeof invokeCommand}} [context]
 * @returns {Promise<{open: () => void}>}
 */
export async function createDesktopUpdater(canInstall, { invoke = invokeCommand } = {}) {
  void canInstall;
  await invoke('desktop_update', { request: { op: 'status' } });
  return { open() {} };
}
