// The back end's three state commands, as the settings store sees them: every
// answer is checked with the page's own schemas, and every failure is one of
// the few codes the store has words for.
import { validateStoredDocument } from '../schemas/index.js';
import { invokeCommand } from '../dom/index.js';

/** @type {Set<unknown>} */
const KNOWN_REASONS = new Set(['unavailable', 'denied', 'failed', 'conflict', 'invalid-data']);

/**
 * Whether a reply is a snapshot the page may use: a text revision, and a
 * document that is null or valid (a missing `data` key is neither).
 * @param {{revision?: unknown, data?: unknown}} reply
 * @param {number} now
 * @returns {reply is import('../types.js').StateSnapshot}
 */
function isUsableSnapshot(reply, now) {
  if (typeof reply.revision !== 'string') return false;
  return reply.data === null || validateStoredDocument(reply.data, now).ok;
}

/**
 * Runs a state command.
 * @param {string} command
 * @param {object} args
 * @param {{invoke?: import('../types.js').Invoke, now?: () => number}} [context]
 * @returns {Promise<import('../types.js').StateResult>}
 */
export async function callStateCommand(command, args, { invoke = invokeCommand, now = Date.now } = {}) {
  try {
    // Read as it comes: a reply that is no object throws, and counts as a failure.
    const reply = /** @type {{revision?: unknown, data?: unknown}} */ (await invoke(command, args));
    // Whatever the back end meant, an answer the page cannot check is bad data.
    if (!isUsableSnapshot(reply, now())) return { ok: false, reason: 'invalid-data' };
    return { ok: true, value: reply };
  } catch (failure) {
    // A code the page has no words for (a refused command, "logging-active")
    // reads as a plain failure; so does a reply that cannot even be inspected.
    return { ok: false, reason: KNOWN_REASONS.has(failure) ? /** @type {string} */ (failure) : 'failed' };
  }
}

/**
 * The store's road to the stored document.
 * @param {object} [context]
 * @param {import('../types.js').Invoke} [context.invoke]
 * @param {() => number} [context.now] the page's clock
 * @param {() => void} [context.onCleared] runs after a successful clear: the back
 *   end deleted the stored desktop options with the document
 */
export function createStateRepository({ invoke = invokeCommand, now = Date.now, onCleared = () => {} } = {}) {
  /**
   * @param {string} command
   * @param {object} args
   */
  const call = (command, args) => callStateCommand(command, args, { invoke, now });
  return {
    read: () => call('read_state', {}),
    /**
     * @param {string} expected
     * @param {import('../types.js').StoredDocument} data
     */
    commit: (expected, data) => call('commit_state', { expected, data }),
    /** @param {string} expected */
    async clear(expected) {
      const result = await call('clear_state', { expected });
      if (result.ok) onCleared();
      return result;
    },
  };
}
