// The keyboard focus on the way into the wall view and out of it, in Debian's
// Chromium with real key presses: in, it is on the wall view's first control;
// out, on the control that opened it, or on the clock's own way in when the
// opener went with the settings view. Never on the page body or `main`.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { document as storedDocument } from '../fixtures/documents.js';
import { clockSession } from './clock-session.js';
import { settlesOn } from './settles.js';

const session = clockSession();
const CLOCK_BUTTON = '\u26f6 Full-screen clock';

async function pressWithKeyboard(page, name) {
  await page.getByRole('button', { name, exact: true }).focus();
  await page.keyboard.press('Enter');
}

const focusedName = (page) => page.evaluate(() => {
  const node = document.activeElement;
  return node?.localName === 'button' ? node.textContent : node?.localName;
});

const focusSettlesOn = (page, wanted) => settlesOn(() => focusedName(page), wanted);

const inWallView = (page) => page.evaluate(() => document.body.classList.contains('wall-view'));

// [way in, what it presses, the focus after leaving]
const WAYS_IN = [
  ['the clock\'s button', async (page) => pressWithKeyboard(page, CLOCK_BUTTON)],
  ['the settings\' button', async (page) => {
    await page.getByRole('button', { name: 'Settings', exact: true }).click();
    await pressWithKeyboard(page, 'Full-screen clock');
  }],
];
const WAYS_OUT = [
  ['"Exit clock view"', (page) => page.keyboard.press('Enter')],
  ['Escape', (page) => page.keyboard.press('Escape')],
];

describe('the focus in the wall view', () => {
  for (const [inName, enter] of WAYS_IN) {
    for (const [outName, leave] of WAYS_OUT) {
      test(`in by ${inName}, out by ${outName}`, async () => {
        const { page } = await session.open({ stored: storedDocument() });
        await enter(page);
        await focusSettlesOn(page, 'Exit clock view');
        assert.ok(await inWallView(page));
        await leave(page);
        await focusSettlesOn(page, CLOCK_BUTTON);
        assert.ok(!(await inWallView(page)));
      });
    }
  }

  test('a rebuild of the clock while in the wall view keeps the focus on its control', async () => {
    const { page, cdp } = await session.open({ stored: storedDocument() });
    await pressWithKeyboard(page, CLOCK_BUTTON);
    await focusSettlesOn(page, 'Exit clock view');
    // A new zone is stored, and the stored change rebuilds the view.
    await cdp.send('Emulation.setTimezoneOverride', { timezoneId: 'America/New_York' });
    await page.waitForFunction(() => window.__backend.row.data.preferences.lastKnownTimeZone === 'America/New_York');
    await page.locator('.zone-label', { hasText: 'America/New York' }).waitFor();
    assert.equal(await focusedName(page), 'Exit clock view');
  });
});
