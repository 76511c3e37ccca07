// Screenshots of the update dialog in each phase:
//
//   node tests/web/browser/update-screenshots.mjs <output folder>
import { document as storedDocument } from '../fixtures/documents.js';
import { screenshotArguments, shootScenes, systemThemed } from './screenshot-run.js';

const [output] = screenshotArguments('update-screenshots.mjs');
const RELEASE = {
  phase: 'available', version: '0.2.0', token: '0f9b6f7e-2c1d-4d8e-9a57-3b2c1d4e5f60',
  notes: 'Fixes the reminder sound after sleep.\nA clearer dial in the dark theme.\nhttps://orvane.app/releases/0.2.0/a-very-long-address-without-any-place-to-break-it',
};

const finish = (page, changes) => page.evaluate((outcome) => window.__backend.updates.finish(outcome), changes);
const emit = (page, changes) => page.evaluate((status) => window.__backend.updates.emit(status), changes);
const openNotes = (page) => page.locator('.update-dialog details > summary').click();

// Each scene starts with the dialog just opened, its check running.
const SCENES = {
  checking: async () => {},
  current: (page) => finish(page, { phase: 'current' }),
  available: async (page) => {
    await finish(page, RELEASE);
    await openNotes(page);
  },
  downloading: async (page) => {
    await finish(page, RELEASE);
    await page.getByRole('button', { name: 'Download update' }).click();
    await page.evaluate(() => window.__backend.updates.progress(4_200_000, 10_500_000));
  },
  'downloading-unknown-size': async (page) => {
    await finish(page, RELEASE);
    await page.getByRole('button', { name: 'Download update' }).click();
    await page.evaluate(() => window.__backend.updates.progress(4_200_000, null));
  },
  ready: async (page) => {
    await finish(page, RELEASE);
    await page.getByRole('button', { name: 'Download update' }).click();
    await finish(page, { phase: 'ready' });
    await openNotes(page);
  },
  'ready-refused': async (page) => {
    await finish(page, RELEASE);
    await page.getByRole('button', { name: 'Download update' }).click();
    await finish(page, { phase: 'ready' });
    // The back end refuses an install from a window without the focus.
    await page.evaluate(() => { window.__backend.updates.status.token = 'another'; });
    await page.getByRole('button', { name: 'Install and restart' }).click();
    await page.locator('.update-dialog p.error').waitFor();
  },
  installing: async (page) => {
    await finish(page, RELEASE);
    await page.getByRole('button', { name: 'Download update' }).click();
    await finish(page, { phase: 'ready' });
    await page.getByRole('button', { name: 'Install and restart' }).click();
  },
  installed: (page) => emit(page, { phase: 'installed' }),
  error: (page) => finish(page, { phase: 'error', error: 'untrusted-package' }),
};

const stored = systemThemed(storedDocument());
await shootScenes(output, Object.entries(SCENES).map(([label, scene]) => ({
  label: `update-${label}`,
  stored,
  scene: async (page) => {
    await page.getByRole('button', { name: 'Settings', exact: true }).click();
    await page.getByRole('button', { name: 'Check for updates' }).click();
    await page.locator('.update-dialog').waitFor();
    await scene(page);
  },
})), {
  // The whole window: the dialog over the dimmed settings view.
  shoot: (page, { file }) => page.screenshot({ path: file }),
});
