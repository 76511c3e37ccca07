// The "Desktop" section: the three desktop options, the update dialog and
// quitting the program.
import { button, field, input, paragraph } from '../dom/index.js';
import { disclosure, settingsSection, withId } from './settings-section.js';

/** @typedef {import('../types.js').SettingsView} View */

/** @type {Array<[keyof import('../types.js').DesktopOptions, string]>} */
const OPTIONS = [
  ['background', 'Keep running after closing the window'],
  ['notifications', 'Desktop notifications'],
  ['autostart', 'Launch at sign-in'],
];
const UPDATED = 'Desktop setting updated.';
const REFUSED = 'This desktop setting could not be changed.';
const NO_NOTIFICATION_SERVICE =
  'Desktop notifications need a notification service, and this desktop is not running one. The clock works without it.';

/**
 * @param {Omit<View, 'drafts'>} view
 * @param {keyof import('../types.js').DesktopOptions} name
 * @param {boolean} wanted
 */
async function changeOption({ store, adapter, showMessage }, name, wanted) {
  const { desktop } = adapter;
  let outcome;
  try {
    outcome = await desktop.update({ ...desktop.options, [name]: wanted });
  } catch {
    outcome = false;
  }
  // The rebuilt view shows the options as the adapter now holds them, so a
  // refused change shows its old state again.
  store.changed();
  if (outcome === true) showMessage(UPDATED);
  else showMessage(outcome === 'no-notification-service' ? NO_NOTIFICATION_SERVICE : REFUSED);
}

/**
 * @param {Omit<View, 'drafts'>} view
 * @param {keyof import('../types.js').DesktopOptions} name
 * @param {string} label
 */
function optionField(view, name, label) {
  const box = withId(input('checkbox'), name);
  box.checked = view.adapter.desktop.options[name] === true;
  box.addEventListener('change', () => changeOption(view, name, box.checked));
  return field(label, box);
}

/** @param {import('../types.js').PlatformAdapter} adapter */
function quit(adapter) {
  // Nothing depends on the answer: the program is on its way out.
  Promise.resolve().then(() => adapter.desktop.quit()).catch(() => {});
}

/** @param {Omit<View, 'drafts'>} view */
export function desktopSection(view) {
  const { adapter } = view;
  const section = settingsSection('Desktop', 'Choose what happens when you close the window or sign in.');
  section.append(
    ...OPTIONS.map(([name, label]) => optionField(view, name, label)),
    paragraph('Alerts may appear on your lock screen. Quit or sleep stops reminders.', 'small muted'),
  );
  const details = disclosure('Reminder details');
  details.append(paragraph('Open the clock at least weekly and after travel to refresh reminders. System permissions and Do Not Disturb can silence them. Resetting app data also clears these choices.', 'small muted'));
  section.append(details);
  if (adapter.desktop.updates) {
    section.append(button('Check for updates', () => adapter.desktop.updates?.open(), 'button secondary'));
  }
  section.append(button('Quit app', () => quit(adapter), 'button secondary'));
  return section;
}
