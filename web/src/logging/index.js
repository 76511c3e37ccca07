// The tracker module, loaded on demand at start-up with its style sheet.
// For now its handle has no dialog to open and never holds up an update or a
// reset; the private log's page side fills it in.
import './logging.css';

/** @returns {Promise<{open: () => void, prepareUpdate: () => Promise<boolean>, prepareReset: () => Promise<boolean>}>} */
export async function createDesktopLogging() {
  return {
    open() {},
    prepareUpdate: async () => true,
    prepareReset: async () => true,
  };
}
