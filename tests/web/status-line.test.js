// The shell's status line under happy-dom: the band keeps its room once shown,
// no change to it comes while a pointer button is held (it waits for the
// release and its click), and a focused control the band's edge would hide is
// brought back by as little as it takes. With the real settings view: the
// press that ends a message (the time field's change at the press) leaves the
// band as it was until the release.
import assert from 'node:assert/strict';
import { afterEach, describe, test } from 'node:test';
import { createStatusLine } from '../../web/src/app/status-line.js';
import { openSettings } from './support/settings-page.js';
import { installDom } from './support/dom-env.js';

let dom;
let page;
afterEach(async () => {
  await page?.close();
  page = undefined;
  await dom?.uninstall();
  dom = undefined;
});

const BAND_PX = 45;
const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

/** A band and the scrolling part above it, the band `BAND_PX` high while shown. */
function mountLine() {
  dom = installDom();
  const scroller = document.createElement('div');
  const band = document.createElement('div');
  band.hidden = true;
  Object.defineProperty(band, 'offsetHeight', { get: () => (band.hidden ? 0 : BAND_PX) });
  document.body.append(scroller, band);
  const line = createStatusLine(band, scroller);
  const pointer = (type, init = {}) => window.dispatchEvent(new dom.window.PointerEvent(type, { pointerId: 1, ...init }));
  return { band, scroller, line, pointer };
}

const seen = (band) => ({ hidden: band.hidden, text: band.textContent, minHeight: band.style.minHeight });

describe('the status line', () => {
  test('takes no room until the first message, then keeps it when a message ends', () => {
    const { band, line } = mountLine();
    line.show('');
    assert.deepEqual(seen(band), { hidden: true, text: '', minHeight: '' }, 'an ending before any message shows nothing');
    line.show('Desktop setting updated.');
    assert.deepEqual(seen(band), { hidden: false, text: 'Desktop setting updated.', minHeight: '' });
    line.show('');
    assert.deepEqual(seen(band), { hidden: false, text: '', minHeight: `${BAND_PX}px` }, 'the text goes, the room stays');
    line.show('Backup file saved.');
    assert.deepEqual(seen(band), { hidden: false, text: 'Backup file saved.', minHeight: '' }, 'the next message takes the room');
  });

  // How a held button comes free: its release, the engine cancelling it, the
  // pointer moving with no button held (a release the page missed), the
  // window losing the focus.
  const RELEASES = {
    pointerup: (pointer) => pointer('pointerup'),
    pointercancel: (pointer) => pointer('pointercancel'),
    'a move with no button held': (pointer) => pointer('pointermove', { buttons: 0 }),
    'the window losing the focus': () => window.dispatchEvent(new dom.window.FocusEvent('blur')),
  };
  for (const [name, release] of Object.entries(RELEASES)) {
    test(`a change while a button is held waits for the release (${name}) and its click`, async () => {
      const { band, line, pointer } = mountLine();
      line.show('Desktop setting updated.');
      pointer('pointerdown', { buttons: 1 });
      pointer('pointermove', { buttons: 1 });
      line.show('');
      line.show('Cannot play sound. Check your device’s audio settings.');
      assert.equal(band.textContent, 'Desktop setting updated.', 'nothing changes under the held button');
      assert.equal(line.text(), 'Cannot play sound. Check your device’s audio settings.', 'the text asked for last');
      release(pointer);
      assert.equal(band.textContent, 'Desktop setting updated.', 'the release\'s click, in the same task, finds the band as it was');
      await nextTask();
      assert.deepEqual(seen(band), { hidden: false, text: 'Cannot play sound. Check your device’s audio settings.', minHeight: '' });
    });
  }

  test('every held pointer must come free, and a new press before the change holds it again', async () => {
    const { band, line, pointer } = mountLine();
    pointer('pointerdown', { pointerId: 1 });
    pointer('pointerdown', { pointerId: 2 });
    line.show('Backup file saved.');
    pointer('pointerup', { pointerId: 1 });
    await nextTask();
    assert.equal(band.hidden, true, 'the second pointer is still down');
    pointer('pointerup', { pointerId: 2 });
    pointer('pointerdown', { pointerId: 1 });
    await nextTask();
    assert.equal(band.hidden, true, 'pressed again before the change came');
    pointer('pointerup', { pointerId: 1 });
    await nextTask();
    assert.equal(band.textContent, 'Backup file saved.');
  });

  test('after a release, with no button held, a message changes it at once', () => {
    const { band, line, pointer } = mountLine();
    pointer('pointerdown');
    pointer('pointerup');
    line.show('Backup file saved.');
    assert.equal(band.textContent, 'Backup file saved.');
  });

  // The scrolling part's visible part ends 500 px down, less the band while
  // it shows; the focused control lies at `top` (46 px high) before any
  // scroll. [case, the control's top, the scroll expected after the band shows]
  const PLACES = [
    ['in sight above the band\'s edge', 300, 0],
    ['under the band\'s edge once it shows: scrolled by as little as it takes', 430, 430 + 46 + 8 - (500 - BAND_PX)],
    ['scrolled away from, below', 600, 0],
    ['scrolled away from, above', -80, 0],
  ];
  for (const [name, top, scrolled] of PLACES) {
    test(`a focused control ${name}`, () => {
      const { band, scroller, line } = mountLine();
      const control = document.createElement('button');
      scroller.append(control);
      control.focus();
      const rect = (from, height) => ({ top: from, bottom: from + height, left: 0, right: 100, width: 100, height });
      scroller.getBoundingClientRect = () => rect(0, 500 - band.offsetHeight);
      control.getBoundingClientRect = () => rect(top - scroller.scrollTop, 46);
      let scrollTop = 0;
      Object.defineProperty(scroller, 'scrollTop', { get: () => scrollTop, set: (value) => { scrollTop = value; } });
      line.show('Desktop setting updated.');
      assert.equal(scroller.scrollTop, scrolled);
    });
  }
});

describe('the press that ends a message', () => {
  test('typing a quiet-hours time, then pressing "Save quiet hours": the band changes after the click', async () => {
    page = await openSettings();
    await page.change('#autostart', true);
    assert.equal(page.status(), 'Desktop setting updated.');
    const pointer = (type) => window.dispatchEvent(new page.dom.window.PointerEvent(type, { pointerId: 1 }));
    const start = document.querySelector('#quiet-hours-start');
    start.value = '05:00';
    start.dispatchEvent(new page.dom.window.Event('input', { bubbles: true }));
    // The press moves the focus: the field's change comes under the held button.
    pointer('pointerdown');
    start.dispatchEvent(new page.dom.window.Event('change', { bubbles: true }));
    assert.equal(page.status(), 'Desktop setting updated.', 'nothing changes between the press and the release');
    pointer('pointerup');
    document.querySelector('#save-quiet-hours').click();
    await nextTask();
    const band = document.querySelector('.message');
    assert.deepEqual({ hidden: band.hidden, text: band.textContent }, { hidden: false, text: '' }, 'ended, its room kept');
    assert.deepEqual(page.storedPreferences().sound.quietHours, { start: '05:00', end: '07:00' });
  });
});
