// Screenshots of the schedule setup dialog (with the "16:8" preset chosen)
// and of the settings view (every section open, one picture per screenful):
//
//   node tests/web/browser/setup-screenshots.mjs <output folder>
import { document as storedDocument } from '../fixtures/documents.js';
import { screenshotArguments, shootScenes, shootScreenfuls, systemThemed } from './screenshot-run.js';

const [output] = screenshotArguments('setup-screenshots.mjs');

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
    return null;
  },
};

const stored = systemThemed(storedDocument());
await shootScenes(output, Object.entries(SCENES).map(([label, scene]) => ({ label, stored, scene })), {
  // A modal dialog scrolls inside itself: its own full height is the picture.
  shoot: (page, { file, shown }) => (shown ? shown.screenshot({ path: file }) : shootScreenfuls(page, file)),
});
