// Screenshots of the clock view, with the window 12:00 to 20:00 stored and
// as the first-run example (one picture per screenful), and of the wall view
// (plain, dimmed, and with the message of a refused full screen) at the
// window's sizes and full-screen sizes:
//
//   node tests/web/browser/clock-screenshots.mjs <output folder> [HH:MM]
//
// The page clock is fixed at the given local time (default 14:25).
import { document as storedDocument } from '../fixtures/documents.js';
import { FULL_SCREEN_SIZES, SIZES, enterWallView, enterWallViewRefused } from './layout-scenes.js';
import { screenshotArguments, shootScenes, shootScreenfuls, systemThemed } from './screenshot-run.js';

const [output, localTime = '14:25'] = screenshotArguments('clock-screenshots.mjs', ' [HH:MM]');

await shootScenes(output, [
  { label: 'clock', stored: systemThemed(storedDocument()) },
  { label: 'example', stored: null },
  { label: 'wall-view', stored: systemThemed(storedDocument()), scene: enterWallView, sizes: [...SIZES, ...FULL_SCREEN_SIZES] },
  { label: 'wall-view-dimmed', stored: systemThemed(storedDocument()), scene: (page) => enterWallView(page, { dim: true }), sizes: [...SIZES, ...FULL_SCREEN_SIZES] },
  { label: 'wall-view-message', stored: systemThemed(storedDocument()), scene: enterWallViewRefused, sizes: SIZES },
], { time: localTime, shoot: (page, { file }) => shootScreenfuls(page, file) });
