// Every view and dialog of the page, each brought up in Chromium through
// playwright-core the way a person would, for the layout test and the
// screenshot script. A scene answers the selector of the dialog or overlay
// it opened, or null when the page itself is the picture.
import { document as storedDocument, settingsBackup } from '../fixtures/documents.js';
import { trackerScenes } from './tracker-scenes.js';

/** 23:17 in Europe/Berlin: the stored 12:00 to 20:00 window opens "tomorrow", the longest centre line. */
export const LOCAL_TIME = '2024-06-15T23:17:00+02:00';
export const ZONE = 'Europe/Berlin';

function stored(change = () => {}) {
  const data = storedDocument();
  data.preferences.display.theme = 'system';
  change(data.preferences);
  return data;
}

async function openSettings(page) {
  await page.getByRole('button', { name: 'Settings', exact: true }).click();
  for (const summary of await page.locator('.settings-view details > summary').all()) await summary.click();
}

const openDialog = 'dialog[open]';

// A release whose notes hold an address too long for any line.
const RELEASE = {
  phase: 'available', version: '0.2.0', token: '0f9b6f7e-2c1d-4d8e-9a57-3b2c1d4e5f60',
  notes: 'Fixes the reminder sound after sleep.\nhttps://orvane.app/releases/0.2.0/a-very-long-address-without-any-place-to-break-it',
};

/** The update dialog from the settings view, its first check running. */
async function openUpdates(page) {
  await page.getByRole('button', { name: 'Settings', exact: true }).click();
  await page.getByRole('button', { name: 'Check for updates' }).click();
  await page.locator('.update-dialog').waitFor();
}

/** The page's scrolling part back at its top (the document itself does not scroll). */
export function scrollPageToTop() {
  document.querySelector('.page-scroll').scrollTop = 0;
}

/** The window's default size and its smallest. */
export const SIZES = [{ width: 1100, height: 900 }, { width: 360, height: 600 }];
/** Low screens, where the height leaves the wall view's dial small beside a wide card. */
export const LOW_SCREENS = [{ width: 800, height: 600 }, { width: 1024, height: 600 }];
/** The clock view: the window's sizes and the low screens. */
export const CLOCK_SIZES = [...SIZES, ...LOW_SCREENS];
/** The wall view in a window: its default size, a common laptop screen, its smallest and widths between, where a time's line breaks fall, and the low screens. */
export const WALL_SIZES = [
  { width: 1100, height: 900 }, { width: 1366, height: 768 }, { width: 1024, height: 768 }, { width: 900, height: 700 },
  { width: 768, height: 800 }, { width: 640, height: 700 }, { width: 520, height: 700 }, { width: 420, height: 640 },
  { width: 360, height: 600 }, ...LOW_SCREENS,
];
/** The screens a full-screen window fills: besides the window's own sizes, common displays. */
export const FULL_SCREEN_SIZES = [{ width: 1400, height: 1100 }, { width: 1920, height: 1080 }, { width: 1366, height: 768 }, { width: 1280, height: 1024 }];

/** The wall view from the clock's own button; dimmed with "Dim clock" when asked. */
export async function enterWallView(page, { dim = false } = {}) {
  await page.getByRole('button', { name: '\u26f6 Full-screen clock' }).click();
  await page.locator('.exit-wall').waitFor();
  if (dim) {
    await page.getByRole('button', { name: 'Dim clock' }).click();
    await page.getByRole('button', { name: 'Restore brightness' }).waitFor();
  }
  return null;
}

const eatingWindow = (eatingStart, eatingEnd) => (p) => { p.schedule = { ...p.schedule, eatingStart, eatingEnd }; };

/** 31 March 2024 in Berlin, when 02:30 does not exist: a window from 02:30 to 03:00 cannot be placed. */
async function clockChangeConflict(page) {
  await page.clock.setFixedTime(new Date('2024-03-31T12:00:00+02:00'));
  await page.locator('.phase-label', { hasText: 'Check your schedule' }).waitFor();
}

/**
 * The dial's centre at its widest texts, each in the clock view and in the
 * wall view: [the scene name's ending, stored document, what readies it, if anything].
 */
const CENTRE_TEXTS = [
  // "Scheduled fasting window", "12h 43m", "Eating starts at 12:00 PM tomorrow".
  ['', stored()],
  // "Eating starts at 10:00 PM tomorrow" under "Scheduled fasting window".
  ['-longest-fasting', stored(eatingWindow('22:00', '23:00'))],
  // "Fasting starts at 10:00 PM tomorrow", the longest line below the countdown.
  ['-longest-eating', stored(eatingWindow('23:00', '22:00'))],
  // "Eating starts at 22:00 tomorrow", "Now 23:17".
  ['-24-hour', stored((p) => { eatingWindow('22:00', '23:00')(p); p.display.timeFormat = '24-hour'; })],
  // "Your time", the widest countdown.
  ['-paused', stored((p) => { p.schedule.enabled = false; })],
  ['-example', null],
  // "Check your schedule", "No countdown or reminders".
  ['-conflict', stored(eatingWindow('02:30', '03:00')), clockChangeConflict],
];

/** The wall view from the clock's own button, with the window's full screen refused: its message in the status line. */
export async function enterWallViewRefused(page) {
  await page.evaluate(() => { window.__backend.refuseFullScreen = true; });
  await enterWallView(page);
  await page.locator('.message', { hasText: 'Clock view is on.' }).waitFor();
  return null;
}

/** [name, stored document (null: first run), what brings the scene up, sizes (default: SIZES)] */
export const SCENES = [
  ...CENTRE_TEXTS.map(([suffix, data, ready]) => [`clock${suffix}`, data, async (page) => { await ready?.(page); return null; }, CLOCK_SIZES]),
  ...CENTRE_TEXTS.map(([suffix, data, ready]) => [`wall-view${suffix}`, data, async (page) => { await ready?.(page); return enterWallView(page); }, WALL_SIZES]),
  // "Eating starts at 9:00 PM tomorrow": just short enough to stay on one line.
  ['clock-one-line', stored(eatingWindow('21:00', '22:00')), async () => null, CLOCK_SIZES],
  // "1:00 PM — 2:00 PM", the next change "1:00 PM tomorrow".
  ['wall-view-one-hour', stored(eatingWindow('13:00', '14:00')), enterWallView, WALL_SIZES],
  ['wall-view-full-screen', stored(), enterWallView, FULL_SCREEN_SIZES],
  ['wall-view-dimmed', stored(), (page) => enterWallView(page, { dim: true }), WALL_SIZES],
  ['reminder-notice', stored(), async (page) => {
    await page.evaluate(() => window.dispatchEvent(new CustomEvent('clock-reminder', {
      detail: { id: 'preview', occurrenceId: 'preview', kind: 'eating-ending', atMs: Date.now() },
    })));
    await page.locator('.reminder-notice').waitFor();
    return '.reminder-notice';
  }],
  ['settings', stored(), async (page) => {
    await openSettings(page);
    await page.evaluate(scrollPageToTop);
    return null;
  }],
  // The status line at the window's foot, the page scrolled under it.
  ['settings-message', stored(), async (page) => {
    await openSettings(page);
    await page.getByLabel('Launch at sign-in').click();
    await page.locator('.message', { hasText: 'Desktop setting updated.' }).waitFor();
    return null;
  }],
  ['wall-view-message', stored(), enterWallViewRefused, WALL_SIZES],
  ['setup-new', null, async (page) => {
    await page.locator('[data-action="edit"]').click();
    await page.locator('.setup-dialog .preset', { hasText: '16:8' }).click();
    await page.locator('.setup-dialog .goal-filter > summary').click();
    return openDialog;
  }],
  ['setup-edit', stored(), async (page) => {
    await page.locator('[data-action="edit"]').click();
    await page.locator('.setup-dialog').waitFor();
    return openDialog;
  }],
  ['privacy', stored(), async (page) => {
    await page.getByRole('button', { name: 'Privacy' }).first().click();
    await page.locator(openDialog).waitFor();
    return openDialog;
  }],
  ['about', stored(), async (page) => {
    await page.getByRole('button', { name: 'About & safety' }).click();
    for (const summary of await page.locator('dialog[open] details > summary').all()) await summary.click();
    await page.locator(openDialog).evaluate((dialog) => { dialog.scrollTop = 0; });
    return openDialog;
  }],
  ['review-backup', stored(), async (page) => {
    const backup = settingsBackup({ createdAtMs: Date.parse(LOCAL_TIME) - 60_000 });
    backup.settings.schedule = { ...backup.settings.schedule, eatingStart: '20:00', eatingEnd: '08:00' };
    await page.evaluate((text) => { window.__backend.backupToRead = text; }, JSON.stringify(backup));
    await openSettings(page);
    await page.getByRole('button', { name: 'Restore backup' }).click();
    await page.locator(openDialog).waitFor();
    return openDialog;
  }],
  ['reset-confirm', stored(), async (page) => {
    await openSettings(page);
    await page.getByRole('button', { name: 'Reset clock' }).click();
    await page.locator(openDialog).waitFor();
    return openDialog;
  }],
  ['update-ready', stored(), async (page) => {
    await openUpdates(page);
    await page.evaluate((release) => window.__backend.updates.finish(release), RELEASE);
    await page.getByRole('button', { name: 'Download update' }).click();
    await page.evaluate(() => window.__backend.updates.finish({ phase: 'ready' }));
    await page.locator('.update-dialog details > summary').click();
    return openDialog;
  }],
  ['update-downloading', stored(), async (page) => {
    await openUpdates(page);
    await page.evaluate((release) => window.__backend.updates.finish(release), RELEASE);
    await page.getByRole('button', { name: 'Download update' }).click();
    await page.evaluate(() => window.__backend.updates.progress(4_200_000, 10_500_000));
    return openDialog;
  }],
  ...trackerScenes(stored(), ZONE),
];

export const SCHEMES = ['light', 'dark'];
