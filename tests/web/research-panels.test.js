// The research panels and their publication links, drawn under happy-dom from
// the small fixture catalog.
import assert from 'node:assert/strict';
import { afterEach, beforeEach, describe, test } from 'node:test';
import { publicationLink } from '../../web/src/research/publication-link.js';
import { sourcesDetails } from '../../web/src/research/sources-details.js';
import { windowResearchPanel } from '../../web/src/research/window-panel.js';
import { exerciseAndFoodPanel } from '../../web/src/research/exercise-food-panel.js';
import { fixtureCatalog, fixtureResearch } from './fixtures/research-fixture.js';
import { installDom } from './support/dom-env.js';

let dom;
beforeEach(() => {
  dom = installDom();
});
afterEach(() => dom.uninstall());

const settle = () => new Promise((resolve) => setImmediate(resolve));
const texts = (root, selector) => [...root.querySelectorAll(selector)].map((node) => node.textContent);
const EXPLAINED = 'HbA1c (a measure of average blood sugar over about three months)';

/** An opener that records its calls and fails while `failing` is set. */
function opener() {
  const calls = [];
  const state = { failing: false };
  const open = async (key) => {
    calls.push(key);
    if (state.failing) throw 'unavailable';
  };
  return { open, calls, state };
}

function clickEvent(type, buttonNumber = 0) {
  return new dom.window.MouseEvent(type, { bubbles: true, cancelable: true, button: buttonNumber });
}

describe('publicationLink', () => {
  test('points at the DOI resolver, opens elsewhere and names itself with the title', () => {
    const link = publicationLink('s2', '[3]', async () => {}, fixtureCatalog);
    assert.equal(link.className, 'research-link');
    assert.equal(link.textContent, '[3]');
    assert.equal(link.getAttribute('href'), 'https://doi.org/10.1000/s2');
    assert.equal(link.target, '_blank');
    assert.equal(link.rel, 'noopener noreferrer');
    assert.equal(link.getAttribute('referrerpolicy'), 'no-referrer');
    assert.equal(link.getAttribute('aria-label'), '[3]: Study s2. Opens in your browser.');
  });

  test('a click and a middle click open the publication instead of navigating; other buttons are left alone', async () => {
    const { open, calls } = opener();
    const link = publicationLink('s1', 'Study s1', open, fixtureCatalog);
    document.body.append(link);

    const click = clickEvent('click');
    link.dispatchEvent(click);
    const middle = clickEvent('auxclick', 1);
    link.dispatchEvent(middle);
    const right = clickEvent('auxclick', 2);
    link.dispatchEvent(right);
    await settle();

    assert.equal(click.defaultPrevented, true);
    assert.equal(middle.defaultPrevented, true);
    assert.equal(right.defaultPrevented, false);
    assert.deepEqual(calls, ['s1', 's1']);
    assert.equal(dom.window.location.href, 'http://orvane.test/', 'the page stays where it is');
  });

  test('a failure shows the DOI once after the link; a later success removes it', async () => {
    const { open, state } = opener();
    const item = document.createElement('li');
    const link = publicationLink('s5', '[1]', open, fixtureCatalog);
    item.append(link, document.createElement('span'));
    document.body.append(item);
    const notes = () => [...item.querySelectorAll('p')];

    state.failing = true;
    link.click();
    link.click();
    await settle();
    assert.equal(notes().length, 1, 'two failures, one note');
    const [note] = notes();
    assert.equal(link.nextElementSibling, note, 'right after the link');
    assert.equal(note.className, 'small error');
    assert.equal(note.getAttribute('role'), 'alert');
    assert.equal(note.textContent, 'Could not open your browser. Publication DOI: 10.1000/s5');

    state.failing = false;
    link.click();
    await settle();
    assert.equal(notes().length, 0);

    state.failing = true;
    link.click();
    await settle();
    assert.equal(notes().length, 1, 'a new failure after a success is reported again');
  });
});

describe('sourcesDetails', () => {
  test('numbers each source with its citation, link, context, finding and where it was checked', () => {
    const details = sourcesDetails(['s3', 'g'], async () => {}, fixtureCatalog);
    assert.equal(details.className, 'research-sources');
    assert.equal(details.open, false);
    assert.equal(details.querySelector('summary').textContent, 'Study details & publications (2)');
    const items = details.querySelectorAll('ol.publication-list > li');
    assert.equal(items.length, 2);
    assert.deepEqual([...items[0].children].map((node) => [node.tagName, node.className, node.textContent]), [
      ['P', 'source-citation', 'Author s3 et al., 2020'],
      ['A', 'research-link', 'Study s3'],
      ['P', 'small', 'Adults in study s3.'],
      ['P', 'small', `Study s3 reported lower ${EXPLAINED}.`],
      ['P', 'small muted', 'Limits: Small study s3.'],
      ['P', 'small muted', 'See: Results of s3.'],
      ['P', 'small muted', 'Access: Abstract.'],
    ]);
    assert.equal(items[1].querySelector('a').getAttribute('href'), 'https://doi.org/10.1000/general');
    const closing = details.lastElementChild;
    assert.equal(closing.className, 'small muted');
    assert.equal(closing.textContent, 'Source check: 2025-01-10. Selected studies, not a systematic review. '
      + 'Summaries work offline. Publications need internet and may require a subscription.');
  });
});

/** A panel on the page. */
function windowPanel() {
  const { open, calls } = opener();
  const panel = windowResearchPanel(open, fixtureResearch);
  document.body.append(panel.element);
  return { ...panel, calls };
}

const findingTexts = (root) => texts(root, ':scope > .research-findings > li');
const linkTitles = (root) => [...root.querySelectorAll(':scope > .research-findings a')].map((a) => [a.textContent, a.title]);

describe('windowResearchPanel', () => {
  test('starts hidden, labelled, with a heading the dialog can focus', () => {
    const { element, heading } = windowPanel();
    assert.equal(element.tagName, 'SECTION');
    assert.equal(element.className, 'research-panel');
    assert.equal(element.getAttribute('aria-label'), 'Research for this window');
    assert.equal(element.hidden, true);
    assert.equal(heading.textContent, 'What research found');
    assert.equal(heading.tabIndex, -1);
  });

  test('without goals it shows the overview findings, the rest under "More findings"', () => {
    const { element, heading, update } = windowPanel();
    update('16:8');
    assert.equal(element.hidden, false);
    assert.equal(element.firstElementChild, heading);
    assert.equal(element.querySelector('.research-intro').textContent, '8-hour eating window · 16:8 — Eight hours.');
    assert.ok(!texts(element, 'p').some((text) => text.startsWith('Findings for') || text.startsWith('No findings')),
      'no topic note without goals');
    // Sources: s1, s6, s2 from the findings, then the general one.
    assert.deepEqual(findingTexts(element), ['Reported improvement. Weight went down. [1] [2]']);
    assert.deepEqual(linkTitles(element), [['[1]', 'Source section: Table 2'], ['[2]', 'Source section: Figure 1']]);
    const more = element.querySelector('details.research-more');
    assert.equal(more.querySelector('summary').textContent, 'More findings for this window (1)');
    assert.deepEqual(texts(more, '.research-findings > li'),
      [`No clear difference. ${EXPLAINED} did not change; HbA1cs and xHbA1c are other words. [3]`]);
    assert.equal(more.querySelector('strong').textContent, 'No clear difference. ');
    assert.equal(element.querySelector('.research-limits').textContent, 'Eight-hour limits.');
    const general = element.querySelector('.research-limits').nextElementSibling;
    assert.equal(general.textContent, 'No length stood out. [4]');
    assert.equal(general.querySelector('a').getAttribute('href'), 'https://doi.org/10.1000/general');
    assert.equal(element.querySelector('.research-sources summary').textContent, 'Study details & publications (4)');
    assert.deepEqual(texts(element, '.publication-list > li > a'), ['Study s1', 'Study s6', 'Study s2', 'Study g']);
    assert.equal(element.lastElementChild.textContent, 'Results do not predict your outcome or show that this app '
      + 'improves health. Changes in blood markers do not prove long-term benefits.');
  });

  test('with goals it shows only the matching findings, and says when there are none', () => {
    const { element, update } = windowPanel();
    update('14:10', ['cholesterol']);
    assert.equal(texts(element, ':scope > p.small')[0], 'Findings for your topics. A match does not guarantee a benefit.');
    assert.deepEqual(findingTexts(element), ['Unfavorable finding. Cholesterol rose. [2] [1]']);
    assert.equal(element.querySelector('.research-more'), null);

    update('14:10', ['insulin']);
    assert.equal(texts(element, ':scope > p.small')[0], 'No findings for these topics and this window in our catalog.');
    assert.equal(element.querySelector('.research-findings'), null);
    assert.equal(element.querySelector('.research-more'), null);
  });

  test('the custom window shows the intro, limits and the general finding as its one source', () => {
    const { element, update } = windowPanel();
    update('custom');
    assert.equal(element.querySelector('.research-intro').textContent, 'Custom window — Your own times.');
    assert.equal(element.querySelector('.research-findings'), null);
    assert.equal(element.querySelector('.research-more'), null);
    assert.equal(element.querySelector('.research-limits').textContent, 'Custom limits.');
    assert.deepEqual(texts(element, 'a.research-link').slice(0, 1), ['[1]']);
    assert.equal(element.querySelector('.research-sources summary').textContent, 'Study details & publications (1)');
  });

  test('the same window and goals are not drawn again; none hides the panel', () => {
    const { element, update } = windowPanel();
    // Every drawing builds a new intro, so a kept one means nothing was redrawn.
    const intro = () => element.querySelector('.research-intro');
    // [update, redrawn, hidden]
    const steps = [
      [['16:8', ['weight']], true, false],
      [['16:8', ['weight']], false, false],
      [['16:8', ['weight', 'bloodSugar']], true, false],
      [['16:8', ['bloodSugar', 'weight']], true, false],
      [['16:8', []], true, false],
      [['16:8'], false, false],
      [[null], false, true],
      [[null, []], false, true],
      [['18:6'], true, false],
    ];
    for (const [args, redrawn, hidden] of steps) {
      const before = intro();
      update(...args);
      assert.equal(intro() !== before, redrawn, `redrawn after ${JSON.stringify(args)}`);
      assert.equal(element.hidden, hidden, `hidden after ${JSON.stringify(args)}`);
    }
  });

  test('a finding link opens its own source', async () => {
    const { element, update, calls } = windowPanel();
    update('16:8');
    element.querySelector('.research-more a').click();
    await settle();
    assert.deepEqual(calls, ['s2']);
  });
});

describe('exerciseAndFoodPanel', () => {
  test('a collapsed group of topics numbered over their distinct sources', () => {
    const panel = exerciseAndFoodPanel(async () => {}, fixtureResearch);
    assert.equal(panel.className, 'research-panel research-context');
    assert.equal(panel.getAttribute('aria-label'), 'Fasting, exercise, and food');
    const details = panel.querySelector(':scope > details');
    assert.equal(details.open, false);
    assert.equal(details.querySelector('summary').textContent, 'Fasting, exercise, and food');
    assert.equal(details.querySelector('.research-intro').textContent, 'Fasting alongside training and food.');
    const topics = [...details.querySelectorAll('section.research-topic')].map((topic) => texts(topic, 'h3, p'));
    assert.deepEqual(topics, [
      ['Training', 'No clear difference. Strength kept up. [1] [2]', 'Limits: Four weeks.'],
      ['Protein', `Mixed findings. ${EXPLAINED} and protein. [2]`, 'Limits: One trial.'],
    ]);
    assert.deepEqual([...details.querySelectorAll('.research-topic a')].map((a) => a.title),
      ['Source section: Abstract', 'Source section: Methods', 'Source section: Results']);
    assert.equal(details.querySelector(':scope > .research-limits').textContent, 'Few and short trials.');
    assert.deepEqual(texts(details, '.publication-list > li > a'), ['Study s4', 'Study s1']);
  });
});
