// Placeholder of the tracker's handle until the private log's page side
// arrives: no dialog to open, and never a reason to hold up an update or a
// reset.

/** @returns {Promise<{open: () => void, prepareUpdate: () => Promise<boolean>, prepareReset: () => Promise<boolean>}>} */
export async function createDesktopLogging() {
  return {
    open() {},
    prepareUpdate: async () => true,
    prepareReset: async () => true,
  };
}
