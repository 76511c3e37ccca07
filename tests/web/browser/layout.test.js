// The layout of every view and dialog in Debian's Chromium, at the window's
// default size and its smallest (the clock and the wall view on low screens
// too, the wall view at widths between), in both themes: no text overlaps
// other text or a control, the dial's centre texts keep inside its ring at
// their longest, none runs past its box or off the window, nothing scrolls
// sideways, no time breaks from its AM/PM, and every text keeps its contrast,
// dimmed or not. Each scene is brought up once and then looked at in every
// size and theme.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { useChromiumAndBuiltPage } from '../support/browser-and-page.js';
import { openPage, ORIGIN } from '../support/chromium-page.js';
import { layoutProblems } from '../support/layout-problems.js';
import { addFakeBackend } from './fake-backend.js';
import { LOCAL_TIME, SCENES, SCHEMES, SIZES, ZONE } from './layout-scenes.js';

const shared = useChromiumAndBuiltPage();

describe('the layout at the window\'s sizes, in both themes', () => {
  for (const [name, stored, bringUp, sizes = SIZES] of SCENES) {
    test(name, async () => {
      const [first] = sizes;
      const { page, context, record } = await openPage(shared.browser, { '/': `${shared.built.dir}/` },
        { contextOptions: { viewport: first, timezoneId: ZONE } });
      try {
        await page.clock.setFixedTime(new Date(LOCAL_TIME));
        await addFakeBackend(page, { stored, zone: ZONE, options: { background: false, notifications: true, autostart: false } });
        await page.goto(`${ORIGIN}/`);
        await page.waitForSelector('.clock-view .dial');
        const scope = await bringUp(page);
        const problems = [];
        for (const viewport of sizes) {
          for (const colorScheme of SCHEMES) {
            await page.setViewportSize(viewport);
            await page.emulateMedia({ colorScheme });
            await page.evaluate(() => document.fonts.ready);
            for (const problem of await page.evaluate(layoutProblems, scope)) {
              problems.push(`${viewport.width}x${viewport.height} ${colorScheme}: ${problem}`);
            }
          }
        }
        assert.deepEqual(problems, []);
        assert.deepEqual(record.errors, []);
      } finally {
        await context.close();
      }
    });
  }
});
