// The tracker's handle for the rest of the page: the app shell and the
// settings view open the dialog through it, the start-up asks it whether an
// update may be installed, the settings view whether the clock may be reset.
import { invokeCommand, listenEvent } from '../dom/index.js';
import { readReply } from './log-records.js';
import { openTrackerDialog } from './tracker-dialog.js';
import { TrackerModel } from './tracker-model.js';
import { createTrackerPort } from './tracker-port.js';

/** A port that refuses every request and file step as an unusable vault does. */
function unavailablePort() {
  const refuse = async () => { throw 'unavailable'; };
  return { request: refuse, readBackup: refuse, saveBackup: refuse, convertLegacy: refuse };
}

/**
 * @param {object} [context] what tests replace
 * @param {typeof invokeCommand} [context.invoke]
 * @param {typeof listenEvent} [context.listen]
 * @param {() => number} [context.now]
 * @returns {Promise<{open: () => void, prepareUpdate: () => Promise<boolean>, prepareReset: () => Promise<boolean>}>}
 */
export async function createDesktopLogging({ invoke = invokeCommand, listen = listenEvent, now = Date.now } = {}) {
  document.body.classList.add('desktop-logging');
  let port = createTrackerPort(invoke);
  const model = new TrackerModel(port, now);
  try {
    // The back end locked (sleep, a session lock, a clock jump): the page's copy goes too.
    await listen('logging-invalidated', () => model.lock());
  } catch {
    // A page that cannot hear the back end lock could go on showing records
    // after it did: the tracker stays unavailable, and the clock starts anyway.
    port = unavailablePort();
    model.port = port;
  }
  window.addEventListener('pagehide', () => model.lock());

  return {
    open: () => openTrackerDialog(model),
    async prepareUpdate() {
      if (model.busy) return false;
      await model.lock();
      return model.state !== 'unlocked';
    },
    // Straight to the port: no busy flag, no message, and the model's value untouched.
    async prepareReset() {
      try {
        return readReply(await port.request({ op: 'status' }))?.state === 'off';
      } catch {
        return false;
      }
    },
  };
}
