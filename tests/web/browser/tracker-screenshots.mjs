// Screenshots of every screen of the tracker dialog from the built page in
// Chromium, light and dark, at the window's default size and its smallest:
//
//   node tests/web/browser/tracker-screenshots.mjs <output folder>
//
// The images are for looking at, not for the repository.
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { chromiumAndBuiltPage } from '../support/browser-and-page.js';
import { openPage, ORIGIN } from '../support/chromium-page.js';
import { document as storedDocument } from '../fixtures/documents.js';
import { addFakeBackend } from './fake-backend.js';
import { trackerScenes } from './tracker-scenes.js';

const [output] = process.argv.slice(2);
if (!output) {
  console.error('usage: node tests/web/browser/tracker-screenshots.mjs <output folder>');
  process.exit(2);
}
const SIZES = [{ width: 1100, height: 900 }, { width: 360, height: 600 }];
const SCHEMES = ['light', 'dark'];
const ZONE = 'Europe/Berlin';
const stored = storedDocument();
stored.preferences.display.theme = 'system';

await mkdir(output, { recursive: true });
const [browser, built] = await chromiumAndBuiltPage();
try {
  for (const [label, data, scene] of trackerScenes(stored, ZONE)) {
    for (const colorScheme of SCHEMES) {
      for (const viewport of SIZES) {
        const { page, context } = await openPage(browser, { '/': `${built.dir}/` },
          { colorScheme, contextOptions: { viewport, timezoneId: ZONE } });
        await page.clock.setFixedTime(new Date('2024-06-15T14:25:00+02:00'));
        await addFakeBackend(page, { stored: data, zone: ZONE, options: { background: false, notifications: true, autostart: false } });
        await page.goto(`${ORIGIN}/`);
        await page.waitForSelector('.clock-view .dial');
        const dialog = await scene(page);
        const file = join(output, `${label}-${colorScheme}-${viewport.width}x${viewport.height}.png`);
        // The visible window with the modal dialog over the page, as a person sees it.
        await page.screenshot({ path: file });
        console.log(file);
        // And the whole dialog as one picture: a window tall enough that it does not scroll.
        const height = await page.locator(dialog).evaluate((node) => node.scrollHeight);
        await page.setViewportSize({ width: viewport.width, height: Math.ceil(height / 0.9) + 40 });
        await page.locator(dialog).evaluate((node) => { node.scrollTop = 0; });
        await page.locator(dialog).screenshot({ path: file.replace(/\.png$/, '-dialog.png') });
        await context.close();
      }
    }
  }
} finally {
  await browser.close();
  await built.remove();
}
