// Commands and events over the desktop shell's bridge. The shell injects
// `window.__orvane_shell` before the page runs; a page opened outside the
// program has no bridge, and every call then fails like a refused command.

const MISSING_BRIDGE = 'Desktop bridge unavailable';

function shellBridge() {
  const bridge = globalThis.window?.__orvane_shell;
  if (!bridge) throw MISSING_BRIDGE;
  return bridge;
}

// Callers compare the rejection with error codes ("conflict", "invalid-data"
// and so on), so it must be the bare text, whatever the bridge rejected with.
// The check is by shape: an Error made in another script world fails instanceof.
/** @param {unknown} reason */
function errorText(reason) {
  if (typeof reason === 'string') return reason;
  if (reason !== null && typeof reason === 'object' && 'message' in reason && typeof reason.message === 'string') {
    return reason.message;
  }
  return String(reason);
}

/**
 * Runs a back-end command.
 * @param {string} name
 * @param {object} [args]
 * @returns {Promise<unknown>} the command's JSON result; rejects with its error text
 */
export async function invokeCommand(name, args = {}) {
  try {
    return await shellBridge().invoke(name, args);
  } catch (reason) {
    throw errorText(reason);
  }
}

/**
 * Listens to a back-end event. The handler receives the event object
 * {event, id, payload}.
 * @param {string} eventName
 * @param {(event: {event: string, id: number, payload: unknown}) => void} handler
 * @returns {Promise<() => Promise<void>>} stops listening
 */
export async function listenEvent(eventName, handler) {
  const bridge = shellBridge();
  // The flag keeps a removed handler silent even if the shell cannot forget
  // the callback or an event was already on its way.
  let active = true;
  const callbackId = bridge.addCallback((event) => {
    if (active) handler(event);
  });
  const forgetCallback = () => {
    active = false;
    bridge.removeCallback?.(callbackId);
  };

  let eventId;
  try {
    eventId = await invokeCommand('plugin:event|listen', {
      event: eventName,
      target: { kind: 'Any' },
      handler: callbackId,
    });
  } catch (reason) {
    forgetCallback();
    throw reason;
  }

  return async function unlisten() {
    if (!active) return;
    forgetCallback();
    await invokeCommand('plugin:event|unlisten', { event: eventName, eventId });
  };
}
