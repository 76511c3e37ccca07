// The views and dialogs the app shell opens besides the clock. Tests hand
// the shell their own set in this shape.
import { openAboutDialog } from '../info/about-dialog.js';
import { openPrivacyDialog } from '../info/privacy-dialog.js';
import { settingsView } from '../settings/settings-view.js';
import { openScheduleSetup } from '../setup/index.js';

/**
 * @param {{store: import('../settings/store.js').SettingsStore, adapter: import('../types.js').PlatformAdapter,
 *   showMessage: (text: string) => void, drafts?: import('../types.js').Drafts}} context
 */
export function renderSettingsView({ store, adapter, showMessage, drafts }) {
  return settingsView(store, adapter, showMessage, drafts);
}

export { openScheduleSetup };

/** @param {import('../types.js').PlatformAdapter} adapter */
export function openPrivacy(adapter) {
  openPrivacyDialog(adapter);
}

/**
 * The version comes from the update feature, which learns it from the back
 * end before the page is mounted.
 * @param {import('../types.js').PlatformAdapter} adapter
 */
export function openAbout(adapter) {
  openAboutDialog(adapter.surface, adapter.desktop?.updates?.currentVersion?.() ?? null);
}
