// The "Privacy" dialog: what the program keeps, where, and what it sends.
import { updateHost, updateHostedBy } from '../build-settings.js';
import { headed, openInfoDialog } from './info-dialog.js';

/**
 * @param {string} host
 * @param {string} company
 */
const desktopConnections = (host, company) => 'No analytics or automatic update checks. Checking for updates contacts'
  + ` ${host}, hosted by ${company}`
  + ', which receives connection details such as your IP address. No settings or tracker records are sent. Your operating system, backup software, and external links have their own privacy policies.';

/**
 * Only the desktop texts exist in this program, whatever the adapter's surface.
 * @param {{surface: string}} adapter
 */
export function openPrivacyDialog(adapter) {
  void adapter;
  openInfoDialog('Privacy', [
    ...headed('Your data stays here', 'Your schedule and settings save on this device. Your clock data—including reminder times, research selections, and backups—is never uploaded. No account or automatic sync. Research selections are temporary.'),
    ...headed('Backups and deletion', 'Use Settings to back up or reset your clock. Settings backups are not encrypted; anyone with the file can read them. Reset does not delete exported copies. Deleting the app’s data or losing your device can erase saved settings.'),
    ...headed('Local reminders', 'Reminders are scheduled on your device, with no server push service. If enabled, notifications may show eating-window messages on your lock screen. Your device’s notification settings and privacy rules apply.'),
    ...headed('Your tracker', 'Dates, weights, and plan check-ins stay encrypted on this computer. Daily logs are kept for 90 days; encrypted backup files last until you delete them.'),
    ...headed('Desktop connections', desktopConnections(updateHost(), updateHostedBy())),
  ]);
}
