// The dialog in which the user sets or edits the daily eating window: preset
// lengths with an optional goal filter, two time fields with a live preview,
// and the research panels for the window chosen. Nothing is stored until the
// user applies; the goal selection lives and dies with the dialog.
import { button, createDialog, element, paragraph } from '../dom/index.js';
import { ClockTime, Schedule } from '../schemas/index.js';
import { windowDurations } from '../schedule/clock-times.js';
import { scheduleFromPreset } from '../schedule/presets.js';
import { exerciseAndFoodPanel } from '../research/exercise-food-panel.js';
import { catalogQueries } from '../research/queries.js';
import { windowResearchPanel } from '../research/window-panel.js';
import { goalFilter } from './goal-filter.js';
import { presetGrid } from './preset-grid.js';
import { researchShortcut, scrollToResearch } from './research-shortcut.js';
import { ERROR_ID, TEXTS as TIME_TEXTS, previewText, timeFields } from './time-fields.js';

const TEXTS = {
  editTitle: 'Edit your window',
  newTitle: 'Set your daily window',
  intro: 'Choose your eating hours. Change or pause anytime.',
  legend: 'Eating window length',
  unordered: 'Ordered by research coverage, not health benefits.',
  noMatches: 'No matching studies here. Clear filters or enter your own times.',
  noMatch: 'No match for your selected window. Your times stay the same. Clear filters to see all windows.',
  ratios: 'Ratios mean fasting : eating.',
  orderQuestion: 'How are these ordered?',
  orderAnswer: 'Windows matching more topics come first, including mixed or uncertain results. '
    + 'Ties use publication counts, then longer eating windows. '
    + 'Publications can cover the same trials; more citations do not mean greater benefit or stronger evidence.',
  safety: 'For adults. Not medical advice. Stop if you feel unwell and follow your healthcare professional’s advice.',
};

/** @typedef {import('../types.js').Schedule} Schedule */

/** @param {number} count */
const matchesText = (count) => `${count} window${count === 1 ? '' : 's'} with research on your goals. `
  + 'Select one to read the findings.';

/**
 * The preset as long as the schedule's window, or none.
 * @param {Schedule} schedule
 * @param {(eatingMinutes: number) => string} presetIdFor
 */
function presetOf(schedule, presetIdFor) {
  if (!Schedule.safeParse(schedule).success) return null;
  const id = presetIdFor(windowDurations(schedule).eatingMinutes);
  return id === 'custom' ? null : id;
}

/**
 * @param {Schedule | null} schedule the current schedule, or null for a first setup
 * @param {(schedule: Schedule) => Promise<void>} apply stores the chosen schedule
 * @param {() => void} safety opens the safety information
 * @param {(sourceKey: string) => Promise<void>} open opens a publication in the browser
 * @param {import('../research/queries.js').Research} research the catalog the panels read
 * @returns {{dialog: HTMLDialogElement, close: () => void}} the open dialog
 */
export function openScheduleSetup(schedule, apply, safety, open, research) {
  const queries = catalogQueries(research.catalog);
  const enabled = schedule?.enabled ?? true;
  /** @type {string[]} in the order of selection */
  let selectedGoals = [];
  let chosenPreset = schedule ? presetOf(schedule, queries.presetIdFor) : null;
  /** @type {string | null} a preset id, "custom" or none */
  let currentWindow = null;

  const { dialog, close, show } = createDialog(schedule ? TEXTS.editTitle : TEXTS.newTitle);
  dialog.classList.add('setup-dialog');
  // Every dialog has its head and heading.
  const head = /** @type {HTMLElement} */ (dialog.querySelector('.dialog-head'));
  const title = /** @type {HTMLHeadingElement} */ (head.querySelector('h2'));

  const panel = windowResearchPanel(open, research);
  panel.element.id = `${title.id}-research`;
  const shortcut = researchShortcut(panel.element.id, () => scrollToResearch(dialog, head, panel.heading));
  title.after(shortcut.element);

  const filter = goalFilter(research.catalog.goals, (goal, checked) => {
    selectedGoals = selectedGoals.filter((selected) => selected !== goal);
    if (checked) selectedGoals.push(goal);
    refreshPresets();
  });
  const status = paragraph('', 'small muted');
  status.setAttribute('role', 'status');
  const grid = presetGrid(choosePreset);
  const noMatch = paragraph(TEXTS.noMatch, 'small muted');
  noMatch.hidden = true;
  const clearFilters = button('Clear filters', () => {
    selectedGoals = [];
    filter.untickAll();
    refreshPresets();
    filter.summary.focus();
  }, 'text-button');
  clearFilters.hidden = true;
  const order = element('details', 'order-explanation');
  order.append(element('summary', '', TEXTS.orderQuestion), paragraph(TEXTS.orderAnswer, 'small muted'));
  const presets = element('fieldset', 'presets');
  presets.append(element('legend', '', TEXTS.legend), filter.element, status, grid.element, noMatch,
    clearFilters, paragraph(TEXTS.ratios, 'small muted'), order);

  const times = timeFields(schedule);
  const preview = paragraph(TIME_TEXTS.incomplete, 'schedule-preview');
  preview.setAttribute('aria-live', 'polite');
  const error = paragraph('', 'error');
  error.id = ERROR_ID;
  error.setAttribute('role', 'alert');

  const submit = element('button', 'button primary', schedule ? 'Apply changes' : 'Use this schedule');
  submit.type = 'submit';
  const actions = element('div', 'actions');
  actions.append(button('Cancel', close, 'button secondary'), submit);

  const form = element('form');
  form.noValidate = true;
  form.append(presets, times.element, preview, error, panel.element, exerciseAndFoodPanel(open, research),
    paragraph(TEXTS.safety, 'small muted'), button('Fasting safety', safety, 'text-button'), actions);
  dialog.append(paragraph(TEXTS.intro), form);

  function shownPresets() {
    return queries.windowsForGoals(selectedGoals);
  }

  /** @param {string} presetId */
  function evidenceOf(presetId) {
    if (selectedGoals.length === 0) return queries.coverageLabel(presetId);
    const matched = queries.matchedGoals(presetId, selectedGoals).length;
    return `${matched}/${selectedGoals.length} topics studied · ${queries.coverageLabel(presetId)}`;
  }

  function markPressed() {
    grid.markPressed(currentWindow);
    const isPreset = currentWindow !== null && currentWindow !== 'custom';
    noMatch.hidden = !(selectedGoals.length > 0 && isPreset
      && !shownPresets().some((preset) => preset.id === currentWindow));
  }

  function updatePanel() {
    panel.update(currentWindow, selectedGoals);
    shortcut.show(currentWindow);
  }

  function refreshPresets() {
    const shown = shownPresets();
    grid.draw(shown, evidenceOf);
    filter.showCount(selectedGoals.length);
    if (selectedGoals.length === 0) status.textContent = TEXTS.unordered;
    else status.textContent = shown.length > 0 ? matchesText(shown.length) : TEXTS.noMatches;
    clearFilters.hidden = selectedGoals.length === 0;
    markPressed();
    updatePanel();
  }

  function timeChange() {
    error.textContent = '';
    times.clearInvalid();
    if (chosenPreset !== null && ClockTime.safeParse(times.start.value).success) {
      times.end.value = scheduleFromPreset(chosenPreset, times.start.value, enabled).eatingEnd;
    }
    const edited = times.read(enabled);
    if (edited) {
      preview.textContent = previewText(edited);
      currentWindow = queries.presetIdFor(windowDurations(edited).eatingMinutes);
    } else {
      preview.textContent = times.incomplete() ? TIME_TEXTS.incomplete : TIME_TEXTS.equal;
      currentWindow = chosenPreset;
    }
    updatePanel();
    markPressed();
  }

  /** @param {string} presetId */
  function choosePreset(presetId) {
    chosenPreset = presetId;
    if (times.start.value === '') times.start.value = '09:00';
    timeChange();
  }

  for (const type of ['input', 'change']) {
    times.start.addEventListener(type, timeChange);
    times.end.addEventListener(type, () => {
      // Typing an end of one's own leaves the preset behind.
      chosenPreset = null;
      timeChange();
    });
  }

  let applying = false;
  form.addEventListener('submit', async (event) => {
    event.preventDefault();
    if (applying) return;
    const edited = times.read(enabled);
    if (!edited) {
      error.textContent = times.incomplete() ? TIME_TEXTS.missing : TIME_TEXTS.equal;
      times.markInvalid();
      return;
    }
    applying = true;
    submit.disabled = true;
    try {
      await apply(edited);
    } catch {
      // Nothing was stored: leave the dialog open so the choice is not lost.
      applying = false;
      submit.disabled = false;
      return;
    }
    close();
  });

  refreshPresets();
  if (schedule) timeChange();
  show();
  return { dialog, close };
}
