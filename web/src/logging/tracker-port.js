// The four private-log commands, as the tracker model calls them. The file
// commands' answers are checked here, so the model only ever sees a text or
// null from a read and a boolean from a save.
import { invokeCommand } from '../dom/index.js';
import { MAX_ARCHIVE_TEXT } from './log-records.js';

const BAD_ANSWER = 'invalid-response';

/** @param {unknown} answer */
const archiveOrNull = (answer) => {
  if (answer === null || (typeof answer === 'string' && answer.length <= MAX_ARCHIVE_TEXT)) return answer;
  throw BAD_ANSWER;
};
/** @param {unknown} answer */
const written = (answer) => {
  if (typeof answer === 'boolean') return answer;
  throw BAD_ANSWER;
};

/**
 * @param {(name: string, args?: object) => Promise<unknown>} [invoke]
 * @returns {{request: (req: object) => Promise<unknown>, readBackup: () => Promise<string | null>,
 *   saveBackup: (text: string) => Promise<boolean>, convertLegacy: (secret: string) => Promise<string | null>}}
 */
export function createTrackerPort(invoke = invokeCommand) {
  return {
    request: (req) => invoke('logging_request', { request: JSON.stringify(req) }),
    readBackup: async () => archiveOrNull(await invoke('logging_read_backup', {})),
    saveBackup: async (text) => written(await invoke('logging_save_backup', { contents: text })),
    convertLegacy: async (secret) => archiveOrNull(await invoke('logging_convert_legacy', { secret })),
  };
}
