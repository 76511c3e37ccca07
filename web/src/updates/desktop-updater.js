// The update feature's handle for the rest of the page: made once at
// start-up, it waits for the back end's first update status (a refusal stops
// the start-up) and then follows every status event; `open` shows the dialog.
import { invokeCommand, listenEvent } from '../dom/index.js';
import { createUpdaterModel } from './updater-model.js';
import { openUpdateDialog } from './update-dialog.js';

/**
 * @param {() => boolean | Promise<boolean>} canInstall whether an installation may start now
 * @param {{invoke?: typeof invokeCommand, listen?: typeof listenEvent}} [context] what tests replace
 * @returns {Promise<{open: () => void, currentVersion: () => string}>}
 */
export async function createDesktopUpdater(canInstall, { invoke = invokeCommand, listen = listenEvent } = {}) {
  const model = await createUpdaterModel({ invoke, listen, canInstall });
  return {
    open: () => openUpdateDialog(model),
    /** The running version, as the back end reports it. */
    currentVersion: () => model.snapshot().currentVersion,
  };
}
