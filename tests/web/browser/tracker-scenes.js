// The tracker dialog's screens, brought up in Chromium the way a person
// would, for the layout test and the screenshot script. Each scene puts a
// private log into the fake vault (or none), opens "Fasting tracker" from the
// navigation and answers the dialog's selector.

import { largestLog } from '../fixtures/largest-log.js';

export const PASSPHRASE = 'correct horse battery';
const DIALOG = 'dialog.logging-dialog';
const ID = (n) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;
const SCHEDULE = { schemaVersion: 1, eatingStart: '12:00', eatingEnd: '20:00', timeZonePolicy: 'follow-device', enabled: true };

/** A log of three days and a few records of earlier versions, all before `nowMs`, in `zone`. */
export function sampleRecords(nowMs, zone) {
  const hour = 3_600_000;
  const date = (daysBack) => new Date(nowMs - daysBack * 24 * hour).toLocaleDateString('en-CA', { timeZone: zone });
  return {
    schemaVersion: 3,
    dailySessions: [{ schemaVersion: 1, id: ID(11), startedAtMs: nowMs - 50 * hour, timeZone: zone, scheduleSnapshot: SCHEDULE, status: 'ended', endedAtMs: nowMs - 42 * hour }],
    fastingSessions: [{ schemaVersion: 1, id: ID(12), startedAtMs: nowMs - 30 * hour, timeZone: zone, status: 'ended', endedAtMs: nowMs - 14 * hour }],
    entries: [
      { schemaVersion: 2, id: ID(21), mode: 'fasting-session', session: { kind: 'fasting-session', id: ID(12) }, recordedAtMs: nowMs - 20 * hour, timeZone: zone, kind: 'note', text: 'Slept well; a long walk before breakfast.\nNo cravings until the afternoon, then tea helped a lot.' },
      { schemaVersion: 2, id: ID(22), mode: 'daily-window', session: null, recordedAtMs: nowMs - 45 * hour, timeZone: zone, kind: 'weight', value: 81.4, unit: 'kg' },
    ],
    dailyLogs: [
      { id: ID(1), date: date(0), timeZone: zone, weight: { value: 80.2, unit: 'kg' }, followedPlan: true },
      { id: ID(2), date: date(1), timeZone: zone, weight: null, followedPlan: false },
      { id: ID(3), date: date(4), timeZone: zone, weight: { value: 80.9, unit: 'kg' }, followedPlan: null },
    ],
  };
}

/** Puts a log into the fake vault: the sample records (at the page's clock, in `zone`) or none. */
export async function putLog(page, withDays, zone) {
  const now = await page.evaluate(() => Date.now());
  const records = withDays ? sampleRecords(now, zone)
    : { schemaVersion: 3, dailySessions: [], fastingSessions: [], entries: [], dailyLogs: [] };
  await page.evaluate((log) => { window.__backend.vault.log = log; }, { secret: PASSPHRASE, records });
}

/** Opens the tracker from the navigation and waits for its first screen. */
export async function openTracker(page) {
  await page.getByRole('button', { name: 'Fasting tracker', exact: true }).click();
  await page.locator(`${DIALOG} .logging-body h3, ${DIALOG} .logging-body .daily-entry, ${DIALOG} .logging-body .tracker-actions`).first().waitFor();
}

export async function unlock(page, secret = PASSPHRASE) {
  await page.locator(DIALOG).getByLabel('Passphrase', { exact: true }).fill(secret);
  await page.locator(DIALOG).getByRole('button', { name: 'Unlock logs' }).click();
  await page.locator(`${DIALOG} .tracker-actions`).waitFor();
}

async function openSummaries(page, names) {
  for (const name of names) {
    const details = page.locator(`${DIALOG} details`).filter({ has: page.locator(':scope > summary', { hasText: name }) }).last();
    if (!(await details.evaluate((node) => node.open))) await details.locator(':scope > summary').click();
  }
}

/**
 * In the unlocked tracker: chooses a backup of the stored log, types its
 * passphrase into "Preview encrypted backup" and has `press` send it.
 */
export async function verifyBackup(page, press) {
  await page.evaluate((secret) => {
    const { vault } = window.__backend;
    vault.fileToRead = vault.archive(secret, vault.log.records);
  }, PASSPHRASE);
  await openSummaries(page, ['Backup and recovery']);
  await page.locator(DIALOG).getByRole('button', { name: 'Choose encrypted backup' }).click();
  await openSummaries(page, ['Preview encrypted backup']);
  await page.locator(DIALOG).getByLabel('Backup passphrase', { exact: true }).last().fill(PASSPHRASE);
  await press(page.locator(DIALOG).getByRole('button', { name: 'Preview encrypted backup' }));
}

// The tracker scrolls its body, between its head and its status line.
const top = (page) => page.locator(DIALOG).evaluate((dialog) => { (dialog.querySelector('.logging-body') ?? dialog).scrollTop = 0; });

/** [name, stored settings (null: first run), what brings the scene up] */
export const trackerScenes = (stored, zone) => [
  ['tracker-unavailable', stored, async (page) => {
    await page.evaluate(() => { window.__backend.vault.tamper = () => { throw 'unavailable'; }; });
    await page.getByRole('button', { name: 'Fasting tracker', exact: true }).click();
    await page.locator(`${DIALOG} .message:not([hidden])`).waitFor();
    return DIALOG;
  }],
  ['tracker-setup', stored, async (page) => {
    await openTracker(page);
    await openSummaries(page, ['Privacy & storage']);
    await top(page);
    return DIALOG;
  }],
  ['tracker-locked', stored, async (page) => {
    await putLog(page, false, zone);
    await openTracker(page);
    await openSummaries(page, ['Backup and recovery', 'Forgot your passphrase?']);
    await top(page);
    return DIALOG;
  }],
  ['tracker-days', stored, async (page) => {
    await putLog(page, true, zone);
    await openTracker(page);
    await unlock(page);
    await openSummaries(page, ['Earlier records', 'Privacy & storage']);
    await top(page);
    return DIALOG;
  }],
  // The largest log the page allows: its 90 days. Its earlier records stay
  // closed (the small log's scene shows them open): the layout check compares
  // every line with every other, and 11,000 records would take it minutes.
  ['tracker-largest-log', stored, async (page) => {
    const now = await page.evaluate(() => Date.now());
    await page.evaluate((log) => { window.__backend.vault.log = log; }, { secret: PASSPHRASE, records: largestLog(now - 60_000, zone) });
    await openTracker(page);
    await unlock(page);
    await top(page);
    return DIALOG;
  }],
  ['tracker-day-form', stored, async (page) => {
    await putLog(page, true, zone);
    await openTracker(page);
    await unlock(page);
    await page.locator(DIALOG).getByRole('button', { name: 'Edit day' }).first().click();
    await page.locator(`${DIALOG} form.daily-editor`).waitFor();
    await top(page);
    return DIALOG;
  }],
  ['tracker-delete', stored, async (page) => {
    await putLog(page, true, zone);
    await openTracker(page);
    await unlock(page);
    await page.locator(DIALOG).getByRole('button', { name: 'Delete day' }).first().click();
    await page.locator(`${DIALOG} .tracker-confirmation`).waitFor();
    await top(page);
    return DIALOG;
  }],
  ['tracker-backup', stored, async (page) => {
    await putLog(page, true, zone);
    await openTracker(page);
    await unlock(page);
    await openSummaries(page, ['Backup and recovery', 'Choose legacy history file', 'Change passphrase', 'Save encrypted backup']);
    await top(page);
    return DIALOG;
  }],
  ['tracker-restore', stored, async (page) => {
    await putLog(page, true, zone);
    await openTracker(page);
    await unlock(page);
    await verifyBackup(page, (button) => button.click());
    await page.locator(DIALOG).getByRole('button', { name: 'Replace local logs from backup' }).waitFor();
    await top(page);
    return DIALOG;
  }],
];
