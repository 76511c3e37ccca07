// One gesture presses one thing: the later clicks of a multi-click, and a
// held key's repeats, press nothing that the first press brought under them.
import assert from 'node:assert/strict';
import { afterEach, beforeEach, describe, test } from 'node:test';
import { installDom } from './support/dom-env.js';

let loads = 0;
const loadGuard = () => import(`../../web/src/dom/press-guard.js?load=${++loads}`);

let dom;
beforeEach(() => {
  dom = installDom();
});
afterEach(() => dom.uninstall());

/** Two controls where one was: what a redraw leaves under the pointer. */
function controls() {
  const asking = document.createElement('button');
  asking.textContent = 'Delete day';
  const answer = document.createElement('button');
  answer.textContent = 'Confirm deletion';
  const summary = document.createElement('summary');
  const details = document.createElement('details');
  details.append(summary);
  const box = document.createElement('input');
  box.type = 'checkbox';
  const link = document.createElement('a');
  link.href = 'https://doi.example/10.1000/1';
  document.body.append(asking, answer, details, box, link);
  return { asking, answer, summary, box, link };
}

const click = (node, detail) => node.dispatchEvent(new dom.window.MouseEvent('click', { bubbles: true, cancelable: true, detail }));
const press = (node, detail) => node.dispatchEvent(new dom.window.MouseEvent('mousedown', { bubbles: true, cancelable: true, detail }));

describe('pressGoesThrough', () => {
  test('lets through a first click or keyboard press, and a toggle clicked again in place; never a button twice', async () => {
    const { pressGoesThrough } = await loadGuard();
    const { asking, answer, summary, box, link } = controls();
    const cases = [
      // [why, count, control, first control of the gesture, goes through]
      ['the keyboard', 0, answer, null, true],
      ['a single click', 1, answer, asking, true],
      ['a double click that lands on what the first click drew', 2, answer, asking, false],
      ['a double click on the same button', 2, asking, asking, false],
      ['a triple click on a new control', 3, summary, asking, false],
      ['a summary clicked twice in place', 2, summary, summary, true],
      ['a box clicked twice in place', 2, box, box, true],
      ['a box the first click did not press', 2, box, summary, false],
      ['a link clicked twice in place', 2, link, link, false],
    ];
    for (const [why, count, control, first, expected] of cases) {
      assert.equal(pressGoesThrough(count, control, first), expected, why);
    }
    summary.remove();
    assert.equal(pressGoesThrough(2, summary, summary), false, 'a control redrawn away');
  });
});

describe('guardPresses', () => {
  test('a double click whose first click drew a question presses nothing of it, and leaves the focus alone', async () => {
    const { guardPresses } = await loadGuard();
    const { asking, answer } = controls();
    const pressed = [];
    asking.addEventListener('click', () => pressed.push('asked'));
    answer.addEventListener('click', () => pressed.push('answered'));
    const remove = guardPresses(dom.window);

    assert.equal(click(asking, 1), true);
    assert.equal(press(answer, 2), false, 'the second press takes no focus');
    assert.equal(click(answer, 2), false);
    assert.deepEqual(pressed, ['asked']);
    // A new gesture may answer.
    assert.equal(click(answer, 1), true);
    assert.deepEqual(pressed, ['asked', 'answered']);

    remove();
    click(asking, 1);
    click(answer, 2);
    assert.deepEqual(pressed, ['asked', 'answered', 'asked', 'answered'], 'removed, it guards nothing');
  });

  test('a held key presses once; typing a held space into a field goes on', async () => {
    const { guardPresses } = await loadGuard();
    const { answer } = controls();
    const field = document.createElement('input');
    document.body.append(field);
    guardPresses(dom.window);
    const key = (node, key, repeat) => node.dispatchEvent(new dom.window.KeyboardEvent('keydown', { key, repeat, bubbles: true, cancelable: true }));
    const cases = [
      // [why, target, key, repeat, goes through]
      ['Enter on a button', answer, 'Enter', false, true],
      ['Enter held on a button', answer, 'Enter', true, false],
      ['Space held on a button', answer, ' ', true, false],
      ['Enter held in a field', field, 'Enter', true, false],
      ['Space held in a field', field, ' ', true, true],
      ['a letter held in a field', field, 'a', true, true],
    ];
    for (const [why, target, name, repeat, expected] of cases) assert.equal(key(target, name, repeat), expected, why);
  });
});
