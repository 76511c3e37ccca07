// Placeholders for the views the shell opens that this build does not have
// yet: the settings view, the schedule setup dialog and the privacy and about
// dialogs. Each keeps the shape its real view will have, so the shell does
// not change when they arrive.
import { createDialog, element, paragraph } from '../dom.js';

function noticeDialog(title, text) {
  const { dialog, show } = createDialog(title);
  dialog.append(paragraph(text));
  show();
}

/** @param {{store: object, adapter: object, showMessage: (text: string) => void}} context */
export function renderSettingsView(context) {
  void context;
  const view = element('section', 'settings-view');
  view.append(element('h1', '', 'Settings'), paragraph('Settings are not available in this build yet.'));
  return view;
}

/**
 * @param {object | null} schedule the current schedule
 * @param {(schedule: object) => void} apply
 * @param {() => void} openAbout
 * @param {(publicationId: string) => Promise<void>} openPublication
 */
export function openScheduleSetup(schedule, apply, openAbout, openPublication) {
  void [schedule, apply, openAbout, openPublication];
  noticeDialog('Set your eating window', 'Setting your own window is not available in this build yet.');
}

export function openPrivacy() {
  noticeDialog('Privacy', 'Everything stays on this device. Orvane has no accounts and sends nothing anywhere.');
}

export function openAbout() {
  noticeDialog('About & safety', 'General-wellness scheduling for adults.');
}
