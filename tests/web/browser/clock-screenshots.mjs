// Screenshots of the clock view, with the window 12:00 to 20:00 stored and
// as the first-run example:
//
//   node tests/web/browser/clock-screenshots.mjs <output folder> [HH:MM]
//
// The page clock is fixed at the given local time (default 14:25).
import { document as storedDocument } from '../fixtures/documents.js';
import { screenshotArguments, shootScenes, systemThemed } from './screenshot-run.js';

const [output, localTime = '14:25'] = screenshotArguments('clock-screenshots.mjs', ' [HH:MM]');

await shootScenes(output, [
  { label: 'clock', stored: systemThemed(storedDocument()) },
  { label: 'example', stored: null },
], { time: localTime, shoot: (page, { file }) => page.screenshot({ path: file, fullPage: true }) });
