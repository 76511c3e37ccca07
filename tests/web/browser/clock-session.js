// One Chromium and one build of the page for a test file, and the page opened
// on the fake back end per test. Every test ends clean: no page error, no
// blocked request, nothing sent off the page's origin.
import assert from 'node:assert/strict';
import { afterEach } from 'node:test';
import { useChromiumAndBuiltPage } from '../support/browser-and-page.js';
import { openPage, ORIGIN } from '../support/chromium-page.js';
import { addFakeBackend } from './fake-backend.js';

const OPTIONS = { background: false, notifications: true, autostart: false };

/**
 * Registers the file's hooks; `open` shows the built page in `zone` with
 * `stored` as the back end's document (null: first run) and `log` as the
 * private log's (null: none), and waits for the dial.
 * @returns {{open: (settings?: {stored?: object | null, zone?: string, viewport?: object, log?: object | null}) =>
 *   Promise<{page: object, cdp: object, context: object}>}}
 */
export function clockSession() {
  const shared = useChromiumAndBuiltPage();
  let opened = null;
  // Checks the open page's record and closes it.
  async function finish() {
    if (!opened) return;
    const { record, context } = opened;
    opened = null;
    assert.deepEqual(record.errors, []);
    assert.deepEqual(await record.cspViolations(), []);
    assert.deepEqual(record.foreignRequests, []);
    await context.close();
  }
  afterEach(finish);

  async function open({ stored = null, zone = 'Europe/Berlin', viewport, log = null } = {}) {
    // A test may open the page twice; the earlier one is checked and closed.
    await finish();
    opened = await openPage(shared.browser, { '/': `${shared.built.dir}/` }, { contextOptions: viewport ? { viewport } : {} });
    const { page, context } = opened;
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setTimezoneOverride', { timezoneId: zone });
    await addFakeBackend(page, { stored, zone, options: OPTIONS, log });
    await page.goto(`${ORIGIN}/`);
    await page.waitForSelector('.clock-view .dial');
    return { page, cdp, context };
  }
  return { open };
}
