// The "About your clock" dialog: what the clock is for, fasting safety, and
// help on using it, each help topic closed until asked for.
import { element, paragraph } from '../dom/index.js';
import { headed, openInfoDialog } from './info-dialog.js';

/** @type {Array<[string, string]>} */
const TOPICS = [
  ['Using the clock', 'Amber shows scheduled eating hours; blue shows fasting hours. Your window repeats daily in your device’s time zone. The dial shows a 24-hour day; the countdown uses elapsed time. At clock changes, skipped times move forward and repeated times use the earlier occurrence. Edit conflicting windows to resume the countdown.'],
  ['Reminders', 'Alerts mark opening, one hour before closing, and closing. Windows of an hour or less skip the advance alert. Quiet hours mute sounds and device notifications; in-app alerts stay visible. Missed alerts do not replay.'
    + ' Sounds need the clock open. Background notifications need the app running and system permission. Quit, sleep, or notification settings can stop them. Reopen after travel or a clock change.'],
  ['Understanding research', 'Studies differ, and results vary. Longer fasting is not automatically better; benefits may be similar to other dietary approaches. This app has not been tested for health outcomes. It does not measure fat loss, ketosis, autophagy, or whether you followed a fast.'],
  ['Research filters', 'Goals filter selected studies, including mixed results and no clear benefit. Order reflects topic matches and publication counts, not expected benefits. Selections are temporary and excluded from backups. Summaries work offline. Citations open the publisher’s website; your times, settings, and goals are not sent.'],
  ['Privacy and storage', 'Settings save on this device. No account or automatic sync. Your settings, research selections, and backup contents are not uploaded.'
    + ' The desktop app has no analytics or automatic update checks.'
    + ' Deleting app data or losing your device can erase records. Device backups may keep copies.'],
  ['Offline access', 'The desktop app works offline. Check for updates in Settings; downloading an update needs an internet connection. System notification services and device backups follow their own privacy policies.'],
  ['Backups and deletion', 'Settings backups are readable files; tracker backups are encrypted. Keep both private. Deleting app data does not remove exported files, device backups, hosting logs, or copies on other devices. Deletion does not guarantee forensic erasure.'],
];

/** @param {[string, string]} topic a summary and its text */
function topic([summary, text]) {
  const details = element('details');
  details.append(element('summary', '', summary), paragraph(text));
  return details;
}

/**
 * Takes only the surface and the version, so places that hold no adapter can
 * open it; only the desktop texts exist in this program.
 * @param {string} surface
 * @param {string | null} [version] the running version; without one the
 *   version line is left out rather than guessed
 */
export function openAboutDialog(surface, version = null) {
  void surface;
  openInfoDialog('About your clock', [
    paragraph('A daily schedule and optional tracker for adults. Change or stop anytime.'),
    ...(version === null ? [] : [paragraph(`Version ${version}`, 'small muted')]),
    ...headed('Fasting safety', 'Fasting is not suitable for everyone. Ask a healthcare professional before changing your eating pattern, especially if you have a medical condition or take medication. This app is not intended for children, pregnancy or breastfeeding, or anyone with a current or past eating disorder. Stop fasting if you feel unwell.'),
    paragraph('This app does not give medical advice or assess your health. Do not rely on reminders for medication or critical care.'),
    ...TOPICS.map(topic),
  ]);
}
