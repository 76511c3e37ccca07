// Screenshots of the clock view from the built page in Chromium, light and
// dark, at the window's default size and at its smallest:
//
//   node tests/web/browser/clock-screenshots.mjs <output folder> [HH:MM]
//
// The page clock is fixed at the given local time (default 14:25) on
// 2024-06-15 in Europe/Berlin, with the window 12:00 to 20:00 stored. The
// images are for looking at, not for the repository.
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { chromiumAndBuiltPage } from '../support/browser-and-page.js';
import { openPage, ORIGIN } from '../support/chromium-page.js';
import { document as storedDocument } from '../fixtures/documents.js';
import { addFakeBackend } from './fake-backend.js';

const [output, localTime = '14:25'] = process.argv.slice(2);
if (!output) {
  console.error('usage: node tests/web/browser/clock-screenshots.mjs <output folder> [HH:MM]');
  process.exit(2);
}
const SIZES = [{ width: 1100, height: 900 }, { width: 360, height: 600 }];
const SCHEMES = ['light', 'dark'];
const ZONE = 'Europe/Berlin';

await mkdir(output, { recursive: true });
const [browser, built] = await chromiumAndBuiltPage();
try {
  for (const [label, stored] of [['clock', storedDocument()], ['example', null]]) {
    for (const colorScheme of SCHEMES) {
      for (const viewport of SIZES) {
        const { page, context } = await openPage(browser, { '/': `${built.dir}/` },
          { colorScheme, contextOptions: { viewport, timezoneId: ZONE } });
        const data = stored && structuredClone(stored);
        if (data) data.preferences.display.theme = 'system';
        await page.clock.setFixedTime(new Date(`2024-06-15T${localTime}:00+02:00`));
        await addFakeBackend(page, { stored: data, zone: ZONE, options: { background: false, notifications: true, autostart: false } });
        await page.goto(`${ORIGIN}/`);
        await page.waitForSelector('.clock-view .dial');
        const file = join(output, `${label}-${colorScheme}-${viewport.width}x${viewport.height}.png`);
        await page.screenshot({ path: file, fullPage: true });
        console.log(file);
        await context.close();
      }
    }
  }
} finally {
  await browser.close();
  await built.remove();
}
