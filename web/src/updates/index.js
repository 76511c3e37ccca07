// The update dialog module, loaded on demand at start-up with its style sheet.
// For now its handle has no dialog to open; the update feature's page side
// fills it in.
import './updates.css';

/**
 * @param {() => Promise<boolean>} canInstall whether an installation may start now
 * @returns {Promise<{open: () => void}>}
 */
export async function createDesktopUpdater(canInstall) {
  void canInstall;
  return { open() {} };
}
