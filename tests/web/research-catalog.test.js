// Integrity of the shipped research catalog: every link resolves to a source
// the back end will open, every id the panels look up exists, and the goal
// filter offers exactly the seven topics in their fixed order.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { goalLabels, goalOrder, researchCatalog, resultLabels } from '../../web/src/research/catalog.js';

const catalogUrl = new URL('../../web/src/research/research-catalog.json', import.meta.url);
const { sources, windows, goals, findings, general, exerciseAndFood } = researchCatalog;
const presetIds = ['14:10', '16:8', '18:6', '20:4'];
const resultIds = ['reported-improvement', 'no-clear-difference', 'mixed', 'uncertain', 'unfavorable'];
const expectedGoals = [
  ['weight', 'Lose weight'],
  ['bloodSugar', 'Improve blood sugar'],
  ['insulin', 'Improve insulin response'],
  ['pressure', 'Lower blood pressure'],
  ['visceral', 'Reduce visceral fat'],
  ['cholesterol', 'Improve cholesterol'],
  ['growthHormone', 'Increase growth hormone (HGH)'],
];

// The rule `open_publication` applies before it opens a DOI; a DOI that
// breaks it could never open, so it must not ship.
const doiPasses = (doi) => typeof doi === 'string' && doi.length >= 3 && doi.startsWith('10.')
  && /^[A-Za-z0-9./_-]+$/.test(doi);
const isDate = (text) => /^\d{4}-\d{2}-\d{2}$/.test(text)
  && new Date(`${text}T00:00:00Z`).toISOString().startsWith(text);
const isKebab = (id) => /^[a-z0-9]+(-[a-z0-9]+)*$/.test(id);
const nonEmptyText = (value) => typeof value === 'string' && value.trim() !== '';

const findingEntries = Object.entries(findings);
const everyReference = [
  ...findingEntries.flatMap(([id, finding]) => finding.references.map((reference) => [`finding ${id}`, reference])),
  ...exerciseAndFood.topics.flatMap((topic) => topic.references.map((reference) => [`topic ${topic.id}`, reference])),
  ['general', { source: general.source, locator: general.locator }],
];

describe('research catalog document', () => {
  it('lists its top-level members in schema order, two-space indented', () => {
    const text = readFileSync(catalogUrl, 'utf8');
    assert.deepEqual(Object.keys(JSON.parse(text)),
      ['reviewedOn', 'sources', 'windows', 'goals', 'findings', 'general', 'exerciseAndFood']);
    assert.equal(text, `${JSON.stringify(JSON.parse(text), null, 2)}\n`);
  });

  it('carries the review date of the latest source check', () => {
    assert.ok(isDate(researchCatalog.reviewedOn));
    const latest = Object.values(sources).map((source) => source.verification.date).sort().at(-1);
    assert.equal(researchCatalog.reviewedOn, latest);
  });
});

describe('research catalog sources', () => {
  for (const [key, source] of Object.entries(sources)) {
    it(`${key} is complete, with a DOI the back end opens`, () => {
      assert.deepEqual(Object.keys(source),
        ['citation', 'title', 'doi', 'context', 'finding', 'limitation', 'verification']);
      assert.deepEqual(Object.keys(source.verification), ['date', 'access', 'locator']);
      for (const text of [source.citation, source.title, source.context, source.finding, source.limitation,
        source.verification.access, source.verification.locator]) assert.ok(nonEmptyText(text));
      assert.ok(doiPasses(source.doi), `DOI ${JSON.stringify(source.doi)}`);
      assert.ok(isDate(source.verification.date), source.verification.date);
    });
  }

  it('the DOI rule refuses what the back end refuses', () => {
    for (const good of ['10.', '10.1002/oby.22756', '10.1186/s13098-023-01190-y', '10.x_y']) assert.ok(doiPasses(good), good);
    for (const bad of ['', '10', '11.1000/x', ' 10.1/x', '10.1/x#y', '10.1/a b', '10.1/x?y', '10.1/%20', '10.1:x', '10.1/é'])
      assert.ok(!doiPasses(bad), bad);
  });

  it('uses every source somewhere, and no DOI twice', () => {
    const referenced = new Set(everyReference.map(([, reference]) => reference.source));
    assert.deepEqual(Object.keys(sources).filter((key) => !referenced.has(key)), []);
    const dois = Object.values(sources).map((source) => source.doi.toLowerCase());
    assert.equal(new Set(dois).size, dois.length, 'two sources share a DOI');
  });

  // A window panel lists its findings' sources followed by the general one;
  // a finding citing the general source would list that publication twice.
  it('cites the general source in no window finding', () => {
    const cited = findingEntries.filter(([, finding]) =>
      finding.references.some((reference) => reference.source === general.source));
    assert.deepEqual(cited.map(([id]) => id), []);
  });

  it('every reference names an existing source and a section', () => {
    for (const [where, reference] of everyReference) {
      assert.deepEqual(Object.keys(reference), ['source', 'locator'], where);
      assert.ok(Object.hasOwn(sources, reference.source), `${where}: unknown source ${reference.source}`);
      assert.ok(nonEmptyText(reference.locator), where);
    }
  });
});

describe('research catalog goals and windows', () => {
  it('offers the seven goals in check box order with their labels', () => {
    assert.deepEqual(Object.entries(goals), expectedGoals);
    assert.deepEqual(goalOrder, expectedGoals.map(([key]) => key));
    assert.equal(goalLabels.growthHormone, 'Increase growth hormone (HGH)');
  });

  it('describes each preset and the custom window', () => {
    assert.deepEqual(Object.keys(windows), [...presetIds, 'custom']);
    for (const [id, entry] of Object.entries(windows)) {
      assert.deepEqual(Object.keys(entry), ['intro', 'overview', 'limits'], id);
      assert.ok(nonEmptyText(entry.intro) && nonEmptyText(entry.limits), id);
    }
  });

  it('every overview id is a finding of that window', () => {
    for (const [id, entry] of Object.entries(windows)) {
      assert.equal(new Set(entry.overview).size, entry.overview.length, `${id}: repeated overview id`);
      for (const findingId of entry.overview)
        assert.ok(findings[findingId]?.windows.includes(id), `${id}: overview ${findingId}`);
    }
  });

  it('every preset has at least one finding and one overview finding; custom has none', () => {
    for (const id of presetIds) {
      assert.ok(findingEntries.some(([, finding]) => finding.windows.includes(id)), id);
      assert.ok(windows[id].overview.length > 0, id);
    }
    assert.deepEqual(windows.custom.overview, []);
  });
});

describe('research catalog findings and topics', () => {
  it('findings have kebab-case ids and valid windows, goals and results', () => {
    for (const [id, finding] of findingEntries) {
      assert.ok(isKebab(id), id);
      assert.deepEqual(Object.keys(finding), ['windows', 'goals', 'result', 'text', 'references'], id);
      assert.ok(finding.windows.length > 0 && finding.windows.every((window) => presetIds.includes(window)), id);
      assert.equal(new Set(finding.windows).size, finding.windows.length, id);
      assert.ok(finding.goals.every((goal) => goalOrder.includes(goal)), id);
      assert.equal(new Set(finding.goals).size, finding.goals.length, id);
      assert.ok(resultIds.includes(finding.result), `${id}: ${finding.result}`);
      assert.ok(nonEmptyText(finding.text) && finding.references.length > 0, id);
    }
  });

  it('the general finding and the exercise-and-food group are complete', () => {
    assert.deepEqual(Object.keys(general), ['text', 'source', 'locator']);
    assert.ok(nonEmptyText(general.text));
    assert.deepEqual(Object.keys(exerciseAndFood), ['intro', 'topics', 'limits']);
    assert.ok(nonEmptyText(exerciseAndFood.intro) && nonEmptyText(exerciseAndFood.limits));
  });

  it('topics have unique kebab-case ids and valid results', () => {
    const ids = exerciseAndFood.topics.map((topic) => topic.id);
    assert.equal(new Set(ids).size, ids.length);
    for (const topic of exerciseAndFood.topics) {
      assert.ok(isKebab(topic.id), topic.id);
      assert.deepEqual(Object.keys(topic), ['id', 'title', 'result', 'text', 'limits', 'references'], topic.id);
      assert.ok(resultIds.includes(topic.result), `${topic.id}: ${topic.result}`);
      assert.ok([topic.title, topic.text, topic.limits].every(nonEmptyText) && topic.references.length > 0, topic.id);
    }
  });

  it('has a label for every result id and nothing else', () => {
    assert.deepEqual(Object.keys(resultLabels), resultIds);
  });
});
