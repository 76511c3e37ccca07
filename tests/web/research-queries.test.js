// The research catalog's queries, on a small catalog built to show each rule.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { catalogQueries, expandHbA1c, presetIdFor } from '../../web/src/research/queries.js';
import { fixtureCatalog } from './fixtures/research-fixture.js';

const queries = catalogQueries(fixtureCatalog);
const ids = (records) => records.map((record) => record.id);

describe('findings and publications of a window', () => {
  test('findingsFor keeps catalog order and narrows to findings sharing a goal', () => {
    // [window, goals, finding ids]
    const cases = [
      ['16:8', null, ['eight-weight', 'shared-sugar']],
      ['16:8', [], ['eight-weight', 'shared-sugar']],
      ['18:6', null, ['shared-sugar', 'six-insulin']],
      ['14:10', ['cholesterol', 'weight'], ['ten-weight', 'ten-cholesterol']],
      ['14:10', ['pressure'], ['ten-weight']],
      ['16:8', ['insulin'], []],
      ['custom', null, []],
    ];
    for (const [windowId, goals, expected] of cases) {
      assert.deepEqual(ids(queries.findingsFor(windowId, goals)), expected, `${windowId} ${JSON.stringify(goals)}`);
    }
  });

  test('publicationsFor lists each cited source once, in order of first reference', () => {
    assert.deepEqual(queries.publicationsFor('16:8'), ['s1', 's6', 's2']);
    assert.deepEqual(queries.publicationsFor('14:10'), ['s3', 's6']);
    assert.deepEqual(queries.publicationsFor('custom'), []);
  });

  test('matchedGoals answers the goals the window informs, in the order given', () => {
    assert.deepEqual(queries.matchedGoals('14:10', ['cholesterol', 'insulin', 'weight']), ['cholesterol', 'weight']);
    assert.deepEqual(queries.matchedGoals('20:4', ['growthHormone']), []);
  });

  test('coverageLabel counts publications, in the singular for one and in words for none', () => {
    assert.equal(queries.coverageLabel('16:8'), '3 cited publications');
    assert.equal(queries.coverageLabel('14:10'), '2 cited publications');
    assert.equal(queries.coverageLabel('20:4'), '1 cited publication');
    assert.equal(queries.coverageLabel('custom'), 'No specific summary');
  });
});

describe('windowsForGoals', () => {
  test('orders by matched goals, then publications, then the longer window, and drops unmatched presets', () => {
    // [goals, preset ids in order]
    const cases = [
      [[], ['16:8', '14:10', '18:6', '20:4']],
      [['weight'], ['16:8', '14:10', '20:4']],
      [['weight', 'pressure'], ['14:10', '16:8', '20:4']],
      [['bloodSugar', 'insulin'], ['18:6', '16:8']],
      [['insulin'], ['18:6']],
      [['growthHormone'], []],
    ];
    for (const [goals, expected] of cases) {
      assert.deepEqual(ids(queries.windowsForGoals(goals)), expected, JSON.stringify(goals));
    }
  });

  test('answers the preset records themselves', () => {
    const [first] = queries.windowsForGoals([]);
    assert.deepEqual({ ...first }, { id: '16:8', eatingMinutes: 480, fastingMinutes: 960 });
  });
});

describe('catalog-free helpers', () => {
  test('presetIdFor names the preset of exactly that length, else "custom"', () => {
    const cases = [[600, '14:10'], [480, '16:8'], [360, '18:6'], [240, '20:4'], [481, 'custom'], [720, 'custom'], [0, 'custom']];
    for (const [minutes, expected] of cases) assert.equal(presetIdFor(minutes), expected, String(minutes));
    assert.equal(queries.presetIdFor, presetIdFor);
  });

  test('expandHbA1c explains the first whole word HbA1c of a text and nothing else', () => {
    const explained = 'HbA1c (a measure of average blood sugar over about three months)';
    const cases = [
      ['HbA1c fell.', `${explained} fell.`],
      ['Lower HbA1c, then HbA1c again', `Lower ${explained}, then HbA1c again`],
      ['xHbA1c, then HbA1c', `xHbA1c, then ${explained}`],
      ['(HbA1c)', `(${explained})`],
      ['HbA1cs and xHbA1c and hba1c', 'HbA1cs and xHbA1c and hba1c'],
      ['No marker here.', 'No marker here.'],
    ];
    for (const [text, expected] of cases) assert.equal(expandHbA1c(text), expected, text);
  });
});
