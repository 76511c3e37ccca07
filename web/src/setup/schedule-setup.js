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

/**
 * @typedef {import('../types.js').Schedule} Schedule
 * @typedef {import('../research/queries.js').Research} Research
 * @typedef {ReturnType<typeof catalogQueries>} Queries
 */

/**
 * The choice made so far in one open dialog.
 * @typedef {object} SetupChoice
 * @property {boolean} enabled
 * @property {string[]} selectedGoals in the order of selection
 * @property {string | null} chosenPreset
 * @property {string | null} currentWindow a preset id, "custom" or none
 */

/**
 * What the preset section's controls call.
 * @typedef {object} SetupHandlers
 * @property {(goal: string, checked: boolean) => void} toggleGoal
 * @property {() => void} clearGoals
 * @property {(presetId: string) => void} choosePreset
 */

/**
 * The handles on the content's changing parts, and what keeps them in step with the choice.
 * @typedef {ReturnType<typeof buildSetupView>} SetupView
 * @typedef {ReturnType<typeof setupController>} SetupController
 */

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
 * @typedef {object} ScheduleSetupOptions
 * @property {Schedule | null} schedule the current schedule, or null for a first setup
 * @property {(schedule: Schedule) => Promise<void>} apply stores the chosen schedule
 * @property {() => void} safety opens the safety information
 * @property {(sourceKey: string) => Promise<void>} open opens a publication in the browser
 * @property {Research} research the catalog the panels read
 */

/**
 * @param {ScheduleSetupOptions} options
 * @returns {{dialog: HTMLDialogElement, close: () => void}} the open dialog
 */
export function openScheduleSetup({ schedule, apply, safety, open, research }) {
  const queries = catalogQueries(research.catalog);
  const choice = initialChoice(schedule, queries);
  const { dialog, close, show } = createDialog(schedule ? TEXTS.editTitle : TEXTS.newTitle);
  dialog.classList.add('setup-dialog');

  /** @type {SetupController} */
  let controller;
  const view = buildSetupView(dialog, { schedule, safety, open, research, close }, {
    toggleGoal: (goal, checked) => controller.toggleGoal(goal, checked),
    clearGoals: () => controller.clearGoals(),
    choosePreset: (presetId) => controller.choosePreset(presetId),
  });
  controller = setupController(choice, queries, view);
  listenToTimes(view.times, choice, controller);
  listenToSubmit(view, choice, apply, close);

  controller.refreshPresets();
  if (schedule) controller.timeChange();
  show();
  return { dialog, close };
}

/**
 * What the dialog remembers while it is open.
 * @param {Schedule | null} schedule
 * @param {Queries} queries
 * @returns {SetupChoice}
 */
function initialChoice(schedule, queries) {
  return {
    enabled: schedule?.enabled ?? true,
    selectedGoals: [],
    chosenPreset: schedule ? presetOf(schedule, queries.presetIdFor) : null,
    currentWindow: null,
  };
}

/**
 * Builds the dialog's content into `dialog` and answers handles on the parts that change.
 * @param {HTMLDialogElement} dialog
 * @param {Omit<ScheduleSetupOptions, 'apply'> & {close: () => void}} options
 * @param {SetupHandlers} handlers
 */
function buildSetupView(dialog, { schedule, safety, open, research, close }, handlers) {
  // Every dialog has its head and heading.
  const head = /** @type {HTMLElement} */ (dialog.querySelector('.dialog-head'));
  const title = /** @type {HTMLHeadingElement} */ (head.querySelector('h2'));
  const panel = windowResearchPanel(open, research);
  panel.element.id = `${title.id}-research`;
  const shortcut = researchShortcut(panel.element.id, () => scrollToResearch(dialog, head, panel.heading));
  title.after(shortcut.element);

  const presets = presetSection(research.catalog.goals, handlers);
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
  form.append(presets.element, times.element, preview, error, panel.element, exerciseAndFoodPanel(open, research),
    paragraph(TEXTS.safety, 'small muted'), button('Fasting safety', safety, 'text-button'), actions);
  dialog.append(paragraph(TEXTS.intro), form);
  return { ...presets, panel, shortcut, times, preview, error, submit, form };
}

/**
 * The fieldset of preset lengths with its goal filter, status and explanations.
 * @param {Research['catalog']['goals']} goals
 * @param {SetupHandlers} handlers
 */
function presetSection(goals, { toggleGoal, clearGoals, choosePreset }) {
  const filter = goalFilter(goals, toggleGoal);
  const status = paragraph('', 'small muted');
  status.setAttribute('role', 'status');
  const grid = presetGrid(choosePreset);
  const noMatch = paragraph(TEXTS.noMatch, 'small muted');
  noMatch.hidden = true;
  const clearFilters = button('Clear filters', clearGoals, 'text-button');
  clearFilters.hidden = true;
  const order = element('details', 'order-explanation');
  order.append(element('summary', '', TEXTS.orderQuestion), paragraph(TEXTS.orderAnswer, 'small muted'));
  const fieldset = element('fieldset', 'presets');
  fieldset.append(element('legend', '', TEXTS.legend), filter.element, status, grid.element, noMatch,
    clearFilters, paragraph(TEXTS.ratios, 'small muted'), order);
  return { element: fieldset, filter, status, grid, noMatch, clearFilters };
}

/**
 * Keeps the presets, the preview and the research panel in step with the choice.
 * @param {SetupChoice} choice
 * @param {Queries} queries
 * @param {SetupView} view
 */
function setupController(choice, queries, view) {
  const shownPresets = () => queries.windowsForGoals(choice.selectedGoals);

  /** @param {string} presetId */
  function evidenceOf(presetId) {
    if (choice.selectedGoals.length === 0) return queries.coverageLabel(presetId);
    const matched = queries.matchedGoals(presetId, choice.selectedGoals).length;
    return `${matched}/${choice.selectedGoals.length} topics studied · ${queries.coverageLabel(presetId)}`;
  }

  function markPressed() {
    view.grid.markPressed(choice.currentWindow);
    const isPreset = choice.currentWindow !== null && choice.currentWindow !== 'custom';
    view.noMatch.hidden = !(choice.selectedGoals.length > 0 && isPreset
      && !shownPresets().some((preset) => preset.id === choice.currentWindow));
  }

  function updatePanel() {
    view.panel.update(choice.currentWindow, choice.selectedGoals);
    view.shortcut.show(choice.currentWindow);
  }

  function refreshPresets() {
    const shown = shownPresets();
    const goalCount = choice.selectedGoals.length;
    view.grid.draw(shown, evidenceOf);
    view.filter.showCount(goalCount);
    if (goalCount === 0) view.status.textContent = TEXTS.unordered;
    else view.status.textContent = shown.length > 0 ? matchesText(shown.length) : TEXTS.noMatches;
    view.clearFilters.hidden = goalCount === 0;
    markPressed();
    updatePanel();
  }

  function timeChange() {
    const { times, preview } = view;
    view.error.textContent = '';
    times.clearInvalid();
    if (choice.chosenPreset !== null && ClockTime.safeParse(times.start.value).success) {
      times.end.value = scheduleFromPreset(choice.chosenPreset, times.start.value, choice.enabled).eatingEnd;
    }
    const edited = times.read(choice.enabled);
    if (edited) {
      preview.textContent = previewText(edited);
      choice.currentWindow = queries.presetIdFor(windowDurations(edited).eatingMinutes);
    } else {
      preview.textContent = times.incomplete() ? TIME_TEXTS.incomplete : TIME_TEXTS.equal;
      choice.currentWindow = choice.chosenPreset;
    }
    updatePanel();
    markPressed();
  }

  return {
    refreshPresets,
    timeChange,
    /**
     * @param {string} goal
     * @param {boolean} checked
     */
    toggleGoal(goal, checked) {
      choice.selectedGoals = choice.selectedGoals.filter((selected) => selected !== goal);
      if (checked) choice.selectedGoals.push(goal);
      refreshPresets();
    },
    clearGoals() {
      choice.selectedGoals = [];
      view.filter.untickAll();
      refreshPresets();
      view.filter.summary.focus();
    },
    /** @param {string} presetId */
    choosePreset(presetId) {
      choice.chosenPreset = presetId;
      if (view.times.start.value === '') view.times.start.value = '09:00';
      timeChange();
    },
  };
}

/**
 * @param {SetupView['times']} times
 * @param {SetupChoice} choice
 * @param {SetupController} controller
 */
function listenToTimes(times, choice, controller) {
  for (const type of ['input', 'change']) {
    times.start.addEventListener(type, controller.timeChange);
    times.end.addEventListener(type, () => {
      // Typing an end of one's own leaves the preset behind.
      choice.chosenPreset = null;
      controller.timeChange();
    });
  }
}

/**
 * Applies the edited schedule once; the dialog closes only when it was stored.
 * @param {SetupView} view
 * @param {SetupChoice} choice
 * @param {ScheduleSetupOptions['apply']} apply
 * @param {() => void} close
 */
function listenToSubmit({ form, times, error, submit }, choice, apply, close) {
  let applying = false;
  form.addEventListener('submit', async (event) => {
    event.preventDefault();
    if (applying) return;
    const edited = times.read(choice.enabled);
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
}
