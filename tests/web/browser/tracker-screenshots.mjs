// Screenshots of every screen of the tracker dialog:
//
//   node tests/web/browser/tracker-screenshots.mjs <output folder>
import { document as storedDocument } from '../fixtures/documents.js';
import { screenshotArguments, shootScenes, systemThemed, ZONE } from './screenshot-run.js';
import { trackerScenes } from './tracker-scenes.js';

const [output] = screenshotArguments('tracker-screenshots.mjs');
const scenes = trackerScenes(systemThemed(storedDocument()), ZONE)
  .map(([label, stored, scene]) => ({ label, stored, scene }));

await shootScenes(output, scenes, {
  shoot: async (page, { file, shown: dialog, viewport }) => {
    // The visible window with the modal dialog over the page, as a person sees it.
    await page.screenshot({ path: file });
    // And the whole dialog as one picture: a window tall enough that it does not scroll.
    // The tracker scrolls its body alone: what the body hides adds to the height.
    const height = await page.locator(dialog).evaluate((node) => {
      const body = node.querySelector('.logging-body');
      return node.scrollHeight + (body ? body.scrollHeight - body.clientHeight : 0);
    });
    await page.setViewportSize({ width: viewport.width, height: Math.ceil(height / 0.9) + 40 });
    await page.locator(dialog).evaluate((node) => { node.scrollTop = 0; (node.querySelector('.logging-body') ?? node).scrollTop = 0; });
    await page.locator(dialog).screenshot({ path: file.replace(/\.png$/, '-dialog.png') });
  },
});
