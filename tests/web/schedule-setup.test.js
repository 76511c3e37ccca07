// The schedule setup dialog, opened under happy-dom on the small fixture
// catalog: presets and goal filter, the time fields and their preview, the
// research panel it keeps in step, and applying.
import assert from 'node:assert/strict';
import { afterEach, beforeEach, describe, test } from 'node:test';
import { formatMinutes } from '../../web/src/dom/index.js';
import { openScheduleSetup } from '../../web/src/setup/schedule-setup.js';
import { fixtureResearch } from './fixtures/research-fixture.js';
import { installDom } from './support/dom-env.js';

let dom;
beforeEach(() => {
  dom = installDom();
});
afterEach(() => dom.uninstall());

const settle = () => new Promise((resolve) => setImmediate(resolve));
const schedule = (eatingStart, eatingEnd, enabled = true) =>
  ({ schemaVersion: 1, eatingStart, eatingEnd, timeZonePolicy: 'follow-device', enabled });

/** Opens the dialog and answers handles on its parts plus what its callbacks saw. */
function openSetup(current = null, { applyWith } = {}) {
  const seen = { applied: [], safety: 0, opened: [], openFails: false };
  const apply = applyWith ?? (async (chosen) => { seen.applied.push(chosen); });
  const open = async (key) => {
    seen.opened.push(key);
    if (seen.openFails) throw 'unavailable';
  };
  const { dialog } = openScheduleSetup({
    schedule: current, apply, safety: () => { seen.safety += 1; }, open, research: fixtureResearch,
  });
  const q = (selector) => dialog.querySelector(selector);
  const [start, end] = dialog.querySelectorAll('.time-fields input');
  const typeTime = (control, value, type = 'input') => {
    control.value = value;
    control.dispatchEvent(new dom.window.Event(type, { bubbles: true }));
  };
  const presetIds = () => [...dialog.querySelectorAll('.preset-grid .preset')].map((tile) => tile.children[1].textContent);
  const preset = (id) => [...dialog.querySelectorAll('.preset')].find((tile) => tile.children[1].textContent === id);
  const pressed = () => [...dialog.querySelectorAll('.preset[aria-pressed="true"]')].map((tile) => tile.children[1].textContent);
  const goal = (key) => dialog.querySelector(`.goal-fields input[value="${key}"]`);
  const tick = (key, checked = true) => {
    goal(key).checked = checked;
    goal(key).dispatchEvent(new dom.window.Event('change', { bubbles: true }));
  };
  const buttonNamed = (label) => [...dialog.querySelectorAll('button')].find((node) => node.textContent === label);
  const submit = () => {
    q('form').dispatchEvent(new dom.window.Event('submit', { bubbles: true, cancelable: true }));
  };
  return { dialog, seen, q, start, end, typeTime, presetIds, preset, pressed, goal, tick, buttonNamed, submit };
}

const shortcutOf = (q) => ({ hidden: q('.research-shortcut').hidden, text: q('.research-shortcut [role="status"]').textContent });

describe('opening the dialog', () => {
  test('a first setup: title, texts in order, empty fields and every preset by coverage', () => {
    const { dialog, q, start, end, presetIds, pressed, buttonNamed } = openSetup();
    assert.equal(dialog.open, true);
    assert.ok(dialog.classList.contains('dialog') && dialog.classList.contains('setup-dialog'));
    assert.equal(q('.dialog-head h2').textContent, 'Set your daily window');
    assert.equal(dialog.querySelector(':scope > p').textContent, 'Choose your eating hours. Change or pause anytime.');
    assert.equal(q('form').noValidate, true);
    assert.equal(q('.presets > legend').textContent, 'Eating window length');
    assert.equal(q('.goal-filter > summary').textContent, 'Filter by goals (optional)');
    assert.equal(q('.goal-fields > legend').textContent, 'Topics to explore');
    assert.deepEqual([...dialog.querySelectorAll('.goal-fields .field-label')].map((node) => node.textContent),
      Object.values(fixtureResearch.catalog.goals));
    assert.equal(q('.presets > [role="status"]').textContent, 'Ordered by research coverage, not health benefits.');
    assert.deepEqual(presetIds(), ['16:8', '14:10', '18:6', '20:4']);
    assert.deepEqual([...dialog.querySelectorAll('.preset')].map((tile) => tile.textContent), [
      '8 hours16:83 cited publications', '10 hours14:102 cited publications',
      '6 hours18:62 cited publications', '4 hours20:41 cited publication',
    ]);
    assert.deepEqual(pressed(), []);
    assert.equal(buttonNamed('Clear filters').hidden, true);
    assert.equal(q('.order-explanation > summary').textContent, 'How are these ordered?');
    assert.equal([start.value, end.value].join('|'), '|');
    assert.ok(start.required && end.required);
    assert.equal(start.getAttribute('aria-describedby'), 'schedule-error');
    assert.equal(end.parentElement.querySelector('small').textContent, 'Earlier than start means the next day.');
    assert.equal(q('.schedule-preview').textContent, 'Choose a duration and start time, or enter both times.');
    assert.equal(q('.schedule-preview').getAttribute('aria-live'), 'polite');
    assert.equal(q('#schedule-error').getAttribute('role'), 'alert');
    assert.equal(q('.research-panel:not(.research-context)').hidden, true);
    assert.equal(shortcutOf(q).hidden, true);
    assert.equal(q('.actions').textContent, 'CancelUse this schedule');
    assert.equal(buttonNamed('Use this schedule').className, 'button primary');
  });

  test('editing a schedule reflects its window: preview, pressed preset, panel and shortcut', () => {
    const { q, start, end, pressed, buttonNamed } = openSetup(schedule('12:00', '20:00'));
    assert.equal(q('.dialog-head h2').textContent, 'Edit your window');
    assert.equal([start.value, end.value].join('-'), '12:00-20:00');
    assert.equal(q('.schedule-preview').textContent, 'Eat 12:00–20:00. 8h eating · 16h fasting each day.');
    assert.deepEqual(pressed(), ['16:8']);
    const panel = q('.research-panel:not(.research-context)');
    assert.equal(panel.hidden, false);
    assert.equal(panel.id, `${q('.dialog-head h2').id}-research`);
    assert.equal(q('.research-shortcut button').getAttribute('aria-controls'), panel.id);
    assert.deepEqual(shortcutOf(q), { hidden: false, text: 'Research for 8-hour eating' });
    assert.ok(buttonNamed('Apply changes'));
  });

  test('the research shortcut sits in the head beside the title', () => {
    const { q } = openSetup(schedule('20:00', '08:00'));
    const head = q('.dialog-head');
    assert.deepEqual([...head.children].map((node) => node.className || node.tagName),
      ['H2', 'research-shortcut', 'icon-button']);
    assert.deepEqual(shortcutOf(q), { hidden: false, text: 'Research for your custom window' });
    assert.equal(q('.research-shortcut button').textContent, 'View research ↓');
  });
});

describe('presets and time fields', () => {
  test('"16:8" with an empty start gives 09:00 to 17:00 and names the 8-hour window', () => {
    const { q, start, end, preset, pressed } = openSetup();
    preset('16:8').click();
    assert.equal([start.value, end.value].join('-'), '09:00-17:00');
    assert.equal(q('.schedule-preview').textContent,
      `Eat 09:00–17:00. ${formatMinutes(480)} eating · ${formatMinutes(960)} fasting each day.`);
    assert.equal(q('.schedule-preview').textContent, 'Eat 09:00–17:00. 8h eating · 16h fasting each day.');
    assert.deepEqual(pressed(), ['16:8']);
    assert.deepEqual(shortcutOf(q), { hidden: false, text: 'Research for 8-hour eating' });
    assert.equal(q('.research-intro').textContent, '8-hour eating window · 16:8 — Eight hours.');
  });

  test('a chosen preset moves the end with the start, across midnight too', () => {
    const { start, end, preset, typeTime } = openSetup();
    typeTime(start, '07:30');
    preset('18:6').click();
    assert.equal(end.value, '13:30', 'a start already given is kept');
    // [start typed, end after it]
    for (const [typed, expected] of [['10:15', '16:15'], ['21:00', '03:00'], ['18:00', '00:00']]) {
      typeTime(start, typed, 'change');
      assert.equal(end.value, expected, typed);
    }
  });

  test('20:00 to 08:00 is a custom 12-hour window ending the next day', () => {
    const { q, start, end, typeTime, pressed } = openSetup();
    typeTime(start, '20:00');
    typeTime(end, '08:00');
    assert.equal(q('.schedule-preview').textContent, 'Eat 20:00–08:00 next day. 12h eating · 12h fasting each day.');
    assert.deepEqual(pressed(), []);
    assert.equal(q('.research-intro').textContent, 'Custom window — Your own times.');
    assert.deepEqual(shortcutOf(q), { hidden: false, text: 'Research for your custom window' });
  });

  test('typed times of a preset length press that preset', () => {
    const { start, end, typeTime, pressed } = openSetup();
    typeTime(start, '22:00');
    typeTime(end, '04:00');
    assert.deepEqual(pressed(), ['18:6']);
  });

  test('typing an end forgets the preset: the start no longer moves it', () => {
    const { q, start, end, preset, typeTime, pressed } = openSetup();
    preset('14:10').click();
    typeTime(end, '18:30');
    typeTime(start, '10:00');
    assert.equal(end.value, '18:30');
    assert.equal(q('.schedule-preview').textContent, 'Eat 10:00–18:30. 8h 30m eating · 15h 30m fasting each day.');
    assert.deepEqual(pressed(), []);
  });

  test('equal times and empty fields keep the preview honest and leave the chosen preset shown', () => {
    const { q, start, end, preset, typeTime, pressed } = openSetup();
    preset('20:4').click();
    typeTime(end, '09:00');
    assert.equal(q('.schedule-preview').textContent, 'Start and end times must be different.');
    assert.deepEqual(pressed(), [], 'the end forgot the preset');

    preset('20:4').click();
    typeTime(start, '');
    assert.equal(end.value, '13:00');
    assert.equal(q('.schedule-preview').textContent, 'Choose a duration and start time, or enter both times.');
    assert.deepEqual(pressed(), ['20:4'], 'an incomplete pair keeps the chosen preset');
    assert.equal(q('.research-intro').textContent, '4-hour eating window · 20:4 — Four hours.');
  });
});

describe('submitting', () => {
  test('an invalid pair never reaches apply: the error names it and marks the field to fix', () => {
    // [start, end, error, invalid field]
    const cases = [
      ['09:00', '09:00', 'Start and end times must be different.', 'end'],
      ['09:00', '', 'Enter both a start and an end time.', 'end'],
      ['', '17:00', 'Enter both a start and an end time.', 'start'],
      ['', '', 'Enter both a start and an end time.', 'start'],
    ];
    for (const [startValue, endValue, message, invalid] of cases) {
      const setup = openSetup();
      setup.typeTime(setup.start, startValue);
      setup.typeTime(setup.end, endValue);
      setup.submit();
      const label = `${startValue}-${endValue}`;
      assert.equal(setup.q('#schedule-error').textContent, message, label);
      const field = setup[invalid];
      const other = invalid === 'end' ? setup.start : setup.end;
      assert.equal(field.getAttribute('aria-invalid'), 'true', label);
      assert.equal(other.hasAttribute('aria-invalid'), false, label);
      assert.equal(document.activeElement, field, label);
      assert.deepEqual(setup.seen.applied, [], label);
      assert.equal(setup.dialog.open, true, label);
      setup.dialog.remove();
    }
  });

  test('the next edit clears the error and the invalid mark', () => {
    const { q, start, end, typeTime, submit } = openSetup();
    typeTime(start, '09:00');
    typeTime(end, '09:00');
    submit();
    typeTime(end, '17:00');
    assert.equal(q('#schedule-error').textContent, '');
    assert.equal(end.hasAttribute('aria-invalid'), false);
  });

  test('a valid pair disables the button, awaits apply with the schedule and closes', async () => {
    let finish;
    const applied = [];
    const setup = openSetup(schedule('12:00', '20:00', false), {
      applyWith: (chosen) => {
        applied.push(chosen);
        return new Promise((resolve) => { finish = resolve; });
      },
    });
    setup.typeTime(setup.start, '11:00', 'change');
    setup.submit();
    setup.submit();
    const applyButton = setup.buttonNamed('Apply changes');
    assert.equal(applyButton.disabled, true);
    assert.equal(setup.dialog.open, true, 'still open while apply runs');
    assert.equal(applied.length, 1, 'a second submit while applying is ignored');
    assert.deepEqual(Object.entries(applied[0]), Object.entries(schedule('11:00', '19:00', false)));

    finish();
    await settle();
    assert.equal(setup.dialog.isConnected, false);
  });

  test('a new schedule is enabled; a failed apply keeps the dialog open to try again', async () => {
    let fail = true;
    const applied = [];
    const setup = openSetup(null, {
      applyWith: async (chosen) => {
        applied.push(chosen);
        if (fail) throw new Error('store unavailable');
      },
    });
    setup.preset('14:10').click();
    setup.submit();
    await settle();
    assert.deepEqual(applied, [schedule('09:00', '19:00', true)]);
    assert.equal(setup.dialog.open, true);
    assert.equal(setup.buttonNamed('Use this schedule').disabled, false);

    fail = false;
    setup.submit();
    await settle();
    assert.equal(applied.length, 2);
    assert.equal(setup.dialog.isConnected, false);
  });

  test('Cancel closes without applying; "Fasting safety" asks for the safety information', () => {
    const { dialog, seen, buttonNamed } = openSetup(schedule('08:00', '18:00'));
    buttonNamed('Fasting safety').click();
    assert.equal(seen.safety, 1);
    buttonNamed('Cancel').click();
    assert.equal(dialog.isConnected, false);
    assert.deepEqual(seen.applied, []);
  });
});

describe('the goal filter', () => {
  test('goals narrow and reorder the presets, and the texts follow the selection', () => {
    const { q, tick, presetIds, buttonNamed } = openSetup();
    const status = () => q('.presets > [role="status"]').textContent;
    const evidence = () => [...q('.preset-grid').querySelectorAll('.preset-evidence')].map((node) => node.textContent);

    tick('weight');
    assert.deepEqual(presetIds(), ['16:8', '14:10', '20:4']);
    assert.equal(status(), '3 windows with research on your goals. Select one to read the findings.');
    assert.equal(q('.goal-filter > summary').textContent, 'Filter by goals (1 selected)');
    assert.deepEqual(evidence(), ['1/1 topics studied · 3 cited publications',
      '1/1 topics studied · 2 cited publications', '1/1 topics studied · 1 cited publication']);
    assert.equal(buttonNamed('Clear filters').hidden, false);

    tick('pressure');
    assert.deepEqual(presetIds(), ['14:10', '16:8', '20:4']);
    assert.equal(evidence()[0], '2/2 topics studied · 2 cited publications');

    tick('weight', false);
    tick('pressure', false);
    tick('insulin');
    assert.deepEqual(presetIds(), ['18:6']);
    assert.equal(status(), '1 window with research on your goals. Select one to read the findings.');

    tick('insulin', false);
    assert.deepEqual(presetIds(), ['16:8', '14:10', '18:6', '20:4']);
    assert.equal(status(), 'Ordered by research coverage, not health benefits.');
    assert.equal(q('.goal-filter > summary').textContent, 'Filter by goals (optional)');
    assert.equal(buttonNamed('Clear filters').hidden, true);
  });

  test('goals no preset covers empty the grid; "Clear filters" restores it and focuses the summary', () => {
    const { q, tick, goal, presetIds, buttonNamed } = openSetup();
    tick('growthHormone');
    tick('visceral');
    assert.deepEqual(presetIds(), []);
    assert.equal(q('.presets > [role="status"]').textContent,
      'No matching studies here. Clear filters or enter your own times.');
    assert.equal(q('.goal-filter > summary').textContent, 'Filter by goals (2 selected)');

    buttonNamed('Clear filters').click();
    assert.deepEqual(presetIds(), ['16:8', '14:10', '18:6', '20:4']);
    assert.equal(goal('growthHormone').checked || goal('visceral').checked, false);
    assert.equal(document.activeElement, q('.goal-filter > summary'));
    assert.equal(buttonNamed('Clear filters').hidden, true);
  });

  test('a current preset the goals filter out is explained, and the times stay', () => {
    const { q, tick, start, end, preset, typeTime } = openSetup();
    const note = () => q('.presets > p.small.muted:not([role])');
    assert.equal(note().textContent,
      'No match for your selected window. Your times stay the same. Clear filters to see all windows.');
    preset('18:6').click();
    assert.equal(note().hidden, true);
    tick('weight');
    assert.equal(note().hidden, false);
    assert.equal([start.value, end.value].join('-'), '09:00-15:00');
    tick('bloodSugar');
    assert.equal(note().hidden, true, '18:6 informs blood sugar');
    tick('bloodSugar', false);
    typeTime(end, '21:00');
    assert.equal(note().hidden, true, 'a custom window is never "filtered out"');
  });

  test('the panel shows the findings for the selected topics', () => {
    const { q, tick, preset } = openSetup();
    preset('14:10').click();
    tick('cholesterol');
    const panel = q('.research-panel:not(.research-context)');
    assert.deepEqual([...panel.querySelectorAll(':scope > .research-findings > li')].map((li) => li.textContent),
      ['Unfavorable finding. Cholesterol rose. [2] [1]']);
    tick('insulin');
    assert.ok([...panel.querySelectorAll('p')].some((p) =>
      p.textContent === 'Findings for your topics. A match does not guarantee a benefit.'));
  });
});

describe('research in the dialog', () => {
  test('"View research ↓" focuses the panel heading below the sticky head, without motion when asked', () => {
    const pageMatchMedia = globalThis.matchMedia;
    // [prefers reduced motion, scroll behaviour]
    for (const [reduced, behavior] of [[false, 'smooth'], [true, 'instant']]) {
      globalThis.matchMedia = (query) => ({ matches: reduced && query === '(prefers-reduced-motion: reduce)' });
      const { dialog, q, preset, buttonNamed } = openSetup();
      preset('16:8').click();
      const heading = q('.research-panel h3');
      const calls = [];
      heading.scrollIntoView = (options) => calls.push(['scroll', options]);
      const focus = heading.focus.bind(heading);
      heading.focus = (options) => { calls.push(['focus', options]); focus(options); };
      buttonNamed('View research ↓').click();
      assert.equal(document.activeElement, heading);
      assert.equal(dialog.style.scrollPaddingTop, `${q('.dialog-head').offsetHeight + 12}px`);
      assert.deepEqual(calls, [['focus', { preventScroll: true }], ['scroll', { block: 'start', behavior }]]);
      dialog.remove();
    }
    globalThis.matchMedia = pageMatchMedia;
  });

  test('both panels are in the form, and their links open the publication through the opener', async () => {
    const { q, seen, preset } = openSetup();
    preset('16:8').click();
    assert.ok(q('form > .research-panel.research-context'));
    const link = q('.research-panel:not(.research-context) .research-findings a');
    const click = new dom.window.MouseEvent('click', { bubbles: true, cancelable: true });
    link.dispatchEvent(click);
    assert.equal(click.defaultPrevented, true);
    await settle();
    assert.deepEqual(seen.opened, ['s1']);

    seen.openFails = true;
    link.click();
    await settle();
    assert.equal(link.nextElementSibling.textContent, 'Could not open your browser. Publication DOI: 10.1000/s1');
  });
});

describe('on the catalog compiled into the page', () => {
  test('every preset, a custom window and every goal draw without a missing source or label', async () => {
    const { openScheduleSetup: openOnPageCatalog } = await import('../../web/src/setup/index.js');
    const { researchCatalog } = await import('../../web/src/research/catalog.js');
    const { dialog } = openOnPageCatalog({ schedule: null, apply: async () => {}, safety: () => {}, open: async () => {} });
    const [start, end] = dialog.querySelectorAll('.time-fields input');
    const panel = dialog.querySelector('.research-panel:not(.research-context)');
    const drawnWell = (label) => {
      assert.ok(!/undefined|null|NaN|\[0\]/.test(dialog.textContent), label);
      for (const link of dialog.querySelectorAll('a.research-link')) {
        assert.match(link.getAttribute('href'), /^https:\/\/doi\.org\/10\./, label);
      }
    };
    for (const id of ['14:10', '16:8', '18:6', '20:4']) {
      [...dialog.querySelectorAll('.preset')].find((tile) => tile.children[1].textContent === id).click();
      assert.equal(panel.hidden, false, id);
      drawnWell(id);
    }
    end.value = start.value === '08:00' ? '09:00' : '08:00';
    end.dispatchEvent(new dom.window.Event('input', { bubbles: true }));
    assert.match(panel.querySelector('.research-intro').textContent, /^Custom window — /);
    for (const box of dialog.querySelectorAll('.goal-fields input')) {
      box.checked = true;
      box.dispatchEvent(new dom.window.Event('change', { bubbles: true }));
      drawnWell(box.value);
    }
    assert.equal(dialog.querySelectorAll('.goal-fields input').length, Object.keys(researchCatalog.goals).length);
  });
});
