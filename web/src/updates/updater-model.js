// The page's copy of the update status: the last status the back end answered
// or emitted, the listeners that redraw from it, and `request`, the one way
// the dialog drives `desktop_update`.
import { readUpdateStatus } from './update-status.js';

const UNREADABLE = 'invalid-data';

/**
 * @typedef {import('../types.js').UpdateStatus} UpdateStatus
 * @typedef {{op: string, token?: string | null}} UpdateRequest
 * @typedef {{snapshot: () => UpdateStatus, subscribe: (listener: () => void) => () => void,
 *   request: (op: UpdateRequest) => Promise<UpdateStatus>}} UpdaterModel
 */

/**
 * @param {object} context
 * @param {import('../types.js').Invoke} context.invoke
 * @param {(event: string, handler: (event: {payload: unknown}) => void) => Promise<unknown>} context.listen
 * @param {() => boolean | Promise<boolean>} context.canInstall whether an installation may start now
 * @returns {Promise<UpdaterModel>} rejects with the back end's code when the first status is refused
 */
export async function createUpdaterModel({ invoke, listen, canInstall }) {
  /** @type {Set<() => void>} */
  const listeners = new Set();
  let status = await askStatus({ op: 'status' });

  /** @param {UpdateStatus} next */
  function accept(next) {
    status = next;
    for (const listener of [...listeners]) listener();
  }

  /** @param {UpdateRequest} request */
  async function askStatus(request) {
    const answer = readUpdateStatus(await invoke('desktop_update', { request }));
    if (answer === null) throw UNREADABLE;
    return answer;
  }

  // A tracker that cannot tell whether it is safe counts as a no.
  async function installAllowed() {
    try {
      return (await canInstall()) === true;
    } catch {
      return false;
    }
  }

  await listen('desktop-update-state', (event) => {
    const next = readUpdateStatus(event.payload);
    if (next !== null) accept(next);
  });

  return {
    snapshot: () => status,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    async request(op) {
      if (op.op === 'install' && !(await installAllowed())) throw 'save-first';
      accept(await askStatus(op));
      return status;
    },
  };
}
