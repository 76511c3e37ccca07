// A change wrapped by afterRelease waits while a pointer is held down.
import assert from 'node:assert/strict';
import { afterEach, beforeEach, describe, test } from 'node:test';
import { installDom } from './support/dom-env.js';

let loads = 0;
const loadWatch = () => import(`../../web/src/dom/press-watch.js?load=${++loads}`);

let dom;
beforeEach(() => {
  dom = installDom();
});
afterEach(() => dom.uninstall());

describe('afterRelease', () => {
  const pointer = (type, pointerId = 1) => dom.window.dispatchEvent(new dom.window.PointerEvent(type, { pointerId, bubbles: true }));
  const turn = () => new Promise((resolve) => setTimeout(resolve, 0));

  test('runs at once with no pointer held; while one is held, once after the release', async () => {
    const { afterRelease } = await loadWatch();
    let runs = 0;
    const change = afterRelease(() => { runs += 1; });
    change();
    assert.equal(runs, 1);

    pointer('pointerdown');
    change();
    change();
    assert.equal(runs, 1, 'nothing moves while the button is down');
    pointer('pointerdown', 2);
    pointer('pointerup');
    await turn();
    assert.equal(runs, 1, 'a second pointer is still down');
    pointer('pointercancel', 2);
    assert.equal(runs, 1, 'not before the release has been handled');
    await turn();
    assert.equal(runs, 2, 'the calls made while held make one change');
  });

  test('a window losing the focus lets a waiting change run', async () => {
    const { afterRelease } = await loadWatch();
    let runs = 0;
    const change = afterRelease(() => { runs += 1; });
    pointer('pointerdown');
    change();
    dom.window.dispatchEvent(new dom.window.Event('blur'));
    await turn();
    assert.equal(runs, 1);
  });
});
