// Screenshots of the schedule setup dialog (with the "16:8" preset chosen)
// and of the settings view (every section open) from the built page in
// Chromium, light and dark, at the window's default size and its smallest:
//
//   node tests/web/browser/setup-screenshots.mjs <output folder>
//
// The images are for looking at, not for the repository.
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { chromiumAndBuiltPage } from '../support/browser-and-page.js';
import { openPage, ORIGIN } from '../support/chromium-page.js';
import { document as storedDocument } from '../fixtures/documents.js';
import { addFakeBackend } from './fake-backend.js';

const [output] = process.argv.slice(2);
if (!output) {
  console.error('usage: node tests/web/browser/setup-screenshots.mjs <output folder>');
  process.exit(2);
}
const SIZES = [{ width: 1100, height: 900 }, { width: 360, height: 600 }];
const SCHEMES = ['light', 'dark'];
const ZONE = 'Europe/Berlin';

const SCENES = {
  async setup(page) {
    await page.locator('[data-action="edit"]').click();
    await page.locator('.setup-dialog .preset', { hasText: '16:8' }).click();
    await page.locator('.setup-dialog .goal-filter > summary').click();
    return page.locator('.setup-dialog');
  },
  async settings(page) {
    await page.getByRole('button', { name: 'Settings', exact: true }).click();
    for (const summary of await page.locator('.settings-view details > summary').all()) await summary.click();
    // A full-page picture of a scrolled page draws fixed elements (the skip
    // link waiting above the top) at the scroll offset.
    await page.evaluate(() => window.scrollTo(0, 0));
    return null;
  },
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
        await addFakeBackend(page, { stored: data, zone: ZONE, options: { background: false, notifications: true, autostart: false } });
        await page.goto(`${ORIGIN}/`);
        await page.waitForSelector('.clock-view .dial');
        const dialog = await scene(page);
        const file = join(output, `${label}-${colorScheme}-${viewport.width}x${viewport.height}.png`);
        // A modal dialog scrolls inside itself: its own full height is the picture.
        if (dialog) await dialog.screenshot({ path: file });
        else await page.screenshot({ path: file, fullPage: true });
        console.log(file);
        await context.close();
      }
    }
  }
} finally {
  await browser.close();
  await built.remove();
}
