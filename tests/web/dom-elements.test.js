import assert from 'node:assert/strict';
import { afterEach, beforeEach, describe, test } from 'node:test';
import { button, element, field, input, paragraph, select } from '../../web/src/dom/elements.js';
import { formatMinutes } from '../../web/src/dom/format-minutes.js';
import { installDom } from './support/dom-env.js';

describe('element helpers', () => {
  let dom;
  beforeEach(() => {
    dom = installDom();
  });
  afterEach(() => dom.uninstall());

  test('element sets the class and the text only when given', () => {
    const bare = element('div');
    assert.equal(bare.hasAttribute('class'), false);
    assert.equal(bare.childNodes.length, 0);

    const filled = element('p', 'small muted', '<img src=x onerror=alert(1)>');
    assert.equal(filled.className, 'small muted');
    assert.equal(filled.textContent, '<img src=x onerror=alert(1)>');
    assert.equal(filled.children.length, 0, 'text never becomes markup');
    assert.equal(filled.isConnected, false);
  });

  test('button is a plain button with its label, class and click action', () => {
    let clicks = 0;
    const plain = button('Save', () => (clicks += 1));
    const secondary = button('Cancel', () => {}, 'button secondary');

    assert.deepEqual([plain.tagName, plain.type, plain.className, plain.textContent], ['BUTTON', 'button', 'button', 'Save']);
    assert.equal(secondary.className, 'button secondary');
    plain.click();
    assert.equal(clicks, 1);
  });

  test('field labels its control and adds the hint only when given', () => {
    const control = input('time', '09:00');
    const withHint = field('Eating ends', control, 'Earlier than start means the next day.');
    assert.equal(withHint.tagName, 'LABEL');
    assert.equal(withHint.className, 'field');
    const [label, held, hint] = withHint.children;
    assert.deepEqual([label.tagName, label.className, label.textContent], ['SPAN', 'field-label', 'Eating ends']);
    assert.equal(held, control);
    assert.deepEqual([hint.tagName, hint.className, hint.textContent], ['SMALL', 'muted', 'Earlier than start means the next day.']);

    assert.equal(field('Unit', input('text')).children.length, 2);
  });

  test('input has its type and value', () => {
    const time = input('time', '22:00');
    assert.deepEqual([time.tagName, time.type, time.value], ['INPUT', 'time', '22:00']);
    assert.equal(input('text').value, '');
  });

  test('select lists the options in order with the given value selected', () => {
    const theme = select([['system', 'Match device'], ['light', 'Light'], ['dark', 'Dark']], 'light');
    assert.deepEqual(
      [...theme.options].map((option) => [option.value, option.textContent]),
      [['system', 'Match device'], ['light', 'Light'], ['dark', 'Dark']],
    );
    assert.equal(theme.value, 'light');
    assert.equal(theme.selectedIndex, 1);

    assert.equal(select([['', 'Not recorded'], ['yes', 'Yes']], '').selectedIndex, 0);
  });

  test('paragraph is muted unless another class is named', () => {
    assert.deepEqual([paragraph('Saved').tagName, paragraph('Saved').className], ['P', 'muted']);
    assert.equal(paragraph('Failed', 'error').className, 'error');
  });
});

test('formatMinutes writes hours and minutes, leaving out zero parts', () => {
  const cases = [
    [0, '0m'],
    [5, '5m'],
    [59, '59m'],
    [60, '1h'],
    [61, '1h 1m'],
    [90, '1h 30m'],
    [120, '2h'],
    [960, '16h'],
    [1439, '23h 59m'],
    [1440, '24h'],
    [90.7, '1h 30m'],
  ];
  for (const [minutes, text] of cases) assert.equal(formatMinutes(minutes), text, `${minutes} minutes`);
});
