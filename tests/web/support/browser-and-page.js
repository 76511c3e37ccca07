// Debian's Chromium and a build of the page, started side by side. When one
// fails, the other is closed too: a Chromium left running keeps the test
// process alive, so a failed build would hang the run instead of failing it.
import { after, before } from 'node:test';
import { builtPage } from './built-page.js';
import { launchChromium } from './chromium-page.js';

/** @returns {Promise<[object, Awaited<ReturnType<typeof builtPage>>]>} the browser and the built page */
export async function chromiumAndBuiltPage() {
  const [browser, built] = await Promise.allSettled([launchChromium(), builtPage()]);
  if (browser.status === 'fulfilled' && built.status === 'fulfilled') return [browser.value, built.value];
  if (browser.status === 'fulfilled') await browser.value.close();
  if (built.status === 'fulfilled') await built.value.remove();
  throw (browser.status === 'rejected' ? browser : built).reason;
}

/**
 * Registers the calling test file's hooks: one Chromium and one build of the
 * page for the whole file, closed and removed at its end.
 * @returns {{browser: object, built: Awaited<ReturnType<typeof builtPage>>}} filled in once the file's tests run
 */
export function useChromiumAndBuiltPage() {
  const shared = { browser: undefined, built: undefined };
  before(async () => {
    [shared.browser, shared.built] = await chromiumAndBuiltPage();
  });
  after(async () => {
    await shared.browser?.close();
    await shared.built?.remove();
  });
  return shared;
}
