// Screenshots of the update dialog in each phase, from the built page in
// Chromium, light and dark, at the window's default size and its smallest:
//
//   node tests/web/browser/update-screenshots.mjs <output folder>
//
// The images are for looking at, not for the repository.
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { chromiumAndBuiltPage } from '../support/browser-and-page.js';
import { openPage, ORIGIN } from '../support/chromium-page.js';
import { document as storedDocument } from '../fixtures/documents.js';
import { installFakeBackend } from './fake-backend.js';

const [output] = process.argv.slice(2);
if (!output) {
  console.error('usage: node tests/web/browser/update-screenshots.mjs <output folder>');
  process.exit(2);
}
const SIZES = [{ width: 1100, height: 900 }, { width: 360, height: 600 }];
const SCHEMES = ['light', 'dark'];
const ZONE = 'Europe/Berlin';
const RELEASE = {
  phase: 'available', version: '0.2.0', token: '0f9b6f7e-2c1d-4d8e-9a57-3b2c1d4e5f60',
  notes: 'Fixes the reminder sound after sleep.\nA clearer dial in the dark theme.\nhttps://orvane.app/releases/0.2.0/a-very-long-address-without-any-place-to-break-it',
};

const finish = (page, changes) => page.evaluate((outcome) => window.__backend.updates.finish(outcome), changes);
const emit = (page, changes) => page.evaluate((status) => window.__backend.updates.emit(status), changes);
const openNotes = (page) => page.locator('.update-dialog details > summary').click();

// Each scene starts with the dialog just opened, its check running.
const SCENES = {
  checking: async () => {},
  current: (page) => finish(page, { phase: 'current' }),
  available: async (page) => {
    await finish(page, RELEASE);
    await openNotes(page);
  },
  downloading: async (page) => {
    await finish(page, RELEASE);
    await page.getByRole('button', { name: 'Download update' }).click();
    await page.evaluate(() => window.__backend.updates.progress(4_200_000, 10_500_000));
  },
  'downloading-unknown-size': async (page) => {
    await finish(page, RELEASE);
    await page.getByRole('button', { name: 'Download update' }).click();
    await page.evaluate(() => window.__backend.updates.progress(4_200_000, null));
  },
  ready: async (page) => {
    await finish(page, RELEASE);
    await page.getByRole('button', { name: 'Download update' }).click();
    await finish(page, { phase: 'ready' });
    await openNotes(page);
  },
  'ready-refused': async (page) => {
    await finish(page, RELEASE);
    await page.getByRole('button', { name: 'Download update' }).click();
    await finish(page, { phase: 'ready' });
    // The back end refuses an install from a window without the focus.
    await page.evaluate(() => { window.__backend.updates.status.token = 'another'; });
    await page.getByRole('button', { name: 'Install and restart' }).click();
    await page.locator('.update-dialog p.error').waitFor();
  },
  installing: async (page) => {
    await finish(page, RELEASE);
    await page.getByRole('button', { name: 'Download update' }).click();
    await finish(page, { phase: 'ready' });
    await page.getByRole('button', { name: 'Install and restart' }).click();
  },
  installed: (page) => emit(page, { phase: 'installed' }),
  error: (page) => finish(page, { phase: 'error', error: 'untrusted-package' }),
};

await mkdir(output, { recursive: true });
const [browser, built] = await chromiumAndBuiltPage();
try {
  for (const [label, scene] of Object.entries(SCENES)) {
    for (const colorScheme of SCHEMES) {
      for (const viewport of SIZES) {
        const { page, context } = await openPage(browser, { '/': `${built.dir}/` },
          { colorScheme, contextOptions: { viewport, timezoneId: ZONE } });
        const data = storedDocument();
        data.preferences.display.theme = 'system';
        await page.clock.setFixedTime(new Date('2024-06-15T14:25:00+02:00'));
        await page.addInitScript(installFakeBackend, { stored: data, zone: ZONE, options: { background: false, notifications: true, autostart: false } });
        await page.goto(`${ORIGIN}/`);
        await page.waitForSelector('.clock-view .dial');
        await page.getByRole('button', { name: 'Settings', exact: true }).click();
        await page.getByRole('button', { name: 'Check for updates' }).click();
        await page.locator('.update-dialog').waitFor();
        await scene(page);
        const file = join(output, `update-${label}-${colorScheme}-${viewport.width}x${viewport.height}.png`);
        // The whole window: the dialog over the dimmed settings view.
        await page.screenshot({ path: file });
        console.log(file);
        await context.close();
      }
    }
  }
} finally {
  await browser.close();
  await built.remove();
}
