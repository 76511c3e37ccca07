// What every screenshot script shares: its output folder argument, and each
// scene of the built page in Chromium, light and dark, at the window's
// default size and its smallest, on the fake back end with the page clock
// fixed on 2024-06-15 in Europe/Berlin. The images are for looking at, not
// for the repository.
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { chromiumAndBuiltPage } from '../support/browser-and-page.js';
import { openPage, ORIGIN } from '../support/chromium-page.js';
import { addFakeBackend } from './fake-backend.js';
import { SIZES, scrollPageToTop } from './layout-scenes.js';

export const ZONE = 'Europe/Berlin';

const SCHEMES = ['light', 'dark'];

/** The script's arguments after the output folder; ends the process with usage when there is none. */
export function screenshotArguments(script, more = '') {
  const [output, ...rest] = process.argv.slice(2);
  if (!output) {
    console.error(`usage: node tests/web/browser/${script} <output folder>${more}`);
    process.exit(2);
  }
  return [output, ...rest];
}

/**
 * @param {string} output the folder for the pictures
 * @param {{label: string, stored: object|null, scene?: (page) => Promise<unknown>, sizes?: object[]}[]} scenes
 *   `stored` is the settings document (null: first run); `scene` brings the
 *   scene up from the mounted clock and answers what `shoot` needs; `sizes`
 *   are the windows to show it in (default: the window's own sizes)
 * @param {{time?: string, shoot: (page, picture: {file: string, shown: unknown, viewport: object}) => Promise<string[] | void>}} how
 *   `time` is the local time of the fixed page clock; `shoot` answers the
 *   files it wrote when they are more than `file`
 */
export async function shootScenes(output, scenes, { time = '14:25', shoot }) {
  await mkdir(output, { recursive: true });
  const [browser, built] = await chromiumAndBuiltPage();
  try {
    for (const { label, stored, scene = async () => null, sizes = SIZES } of scenes) {
      for (const colorScheme of SCHEMES) {
        for (const viewport of sizes) {
          const { page, context } = await openPage(browser, { '/': `${built.dir}/` },
            { colorScheme, contextOptions: { viewport, timezoneId: ZONE } });
          await page.clock.setFixedTime(new Date(`2024-06-15T${time}:00+02:00`));
          await addFakeBackend(page, { stored: stored && structuredClone(stored), zone: ZONE,
            options: { background: false, notifications: true, autostart: false } });
          await page.goto(`${ORIGIN}/`);
          await page.waitForSelector('.clock-view .dial');
          const shown = await scene(page);
          const file = join(output, `${label}-${colorScheme}-${viewport.width}x${viewport.height}.png`);
          for (const written of (await shoot(page, { file, shown, viewport })) ?? [file]) console.log(written);
          await context.close();
        }
      }
    }
  } finally {
    await browser.close();
    await built.remove();
  }
}

/** The settings document the scripts start from, with the theme following the system. */
export function systemThemed(document) {
  const themed = structuredClone(document);
  themed.preferences.display.theme = 'system';
  return themed;
}

// Screenfuls of a long page at most.
const MAX_PARTS = 8;

/**
 * The page as a person sees it, one picture per screenful of its scrolling
 * part from the top (the document itself does not scroll, so a full-page
 * picture would hold only the first): `file`, then `-2`, `-3`… before `.png`.
 * @returns {Promise<string[]>} the files written
 */
export async function shootScreenfuls(page, file) {
  await page.evaluate(scrollPageToTop);
  const written = [];
  for (let part = 1; part <= MAX_PARTS; part += 1) {
    const name = part === 1 ? file : file.replace(/\.png$/, `-${part}.png`);
    await page.screenshot({ path: name });
    written.push(name);
    const moved = await page.evaluate(() => {
      const scroller = document.querySelector('.page-scroll');
      const before = scroller.scrollTop;
      scroller.scrollTop += scroller.clientHeight - 40;
      return scroller.scrollTop !== before;
    });
    if (!moved) break;
  }
  return written;
}
