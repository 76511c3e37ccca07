// The "Fasting tracker" dialog. It holds no log data of its own: every
// "change" of the model redraws the whole body from the model's snapshot. It
// keeps only the unsaved day form (PendingDay) and a pending delete.
import { button, createDialog, element, field, paragraph } from '../dom/index.js';
import { backupSection } from './backup-section.js';
import { dayEditor, editedDay, newDay } from './day-editor.js';
import { dayList, earlierRecords } from './day-list.js';
import { describeFocus, focusSuccessor } from './focus-successor.js';
import { isAcceptablePassphrase } from './passphrase.js';
import { PASSPHRASES_DIFFER, formError, onSubmit, passwordInput, submitButton } from './passphrase-form.js';
import { SESSION_SERVICE_MISSING } from './tracker-texts.js';
import { afterRelease } from '../dom/press-watch.js';

const PRIVACY = [
  'Your log is encrypted on this computer. No account or cloud sync.',
  'The tracker stays unlocked while you use the app. Closing the app, locking your computer, or sleep locks it. You can also lock it yourself.',
  'Daily logs are kept for 90 days. Older records are removed when you next unlock or save. Backup files do not expire.',
  'Your check-in records what you report. It does not verify fasting or measure fat loss.',
];

/**
 * @typedef {import('./tracker-model.js').TrackerModel} TrackerModel
 * @typedef {import('../types.js').TrackerSnapshot} TrackerSnapshot
 * @typedef {import('../types.js').UnlockedSnapshot} UnlockedSnapshot
 * @typedef {import('../types.js').DailyLog} DailyLog
 * @typedef {import('./day-editor.js').PendingDay} PendingDay
 */

/**
 * What one open dialog keeps between drawings.
 * @typedef {object} TrackerView
 * @property {PendingDay | null} pendingDay the unsaved day form
 * @property {string | null} pendingDelete "all", or the id of a day
 * @property {boolean} closed
 * @property {string | null} focusAfterRender a selector
 * @property {ReturnType<typeof describeFocus> | null} lostFocus
 * @property {boolean} askedRestore
 */

/**
 * The dialog's own steps, as `trackerActions` makes them.
 * @typedef {object} TrackerActions
 * @property {(day: PendingDay) => void} openDay
 * @property {(which: string) => void} askDelete
 * @property {() => void} cancelDelete
 * @property {(target: string) => Promise<void>} confirmDelete
 * @property {(day: PendingDay, log: DailyLog) => Promise<void>} saveDay
 * @property {() => void} cancelDay
 * @property {() => boolean} withdrawQuestion answers the open question "no"; false when none is open
 */

// The buttons that ask the tracker's questions; each takes the focus back
// when its question is answered "no".
const DELETE_ALL = '.danger-text';
const CHOOSE_BACKUP = '.choose-backup';

/** @type {Record<string, [string, string]>} */
const CONFIRMATIONS = {
  all: ['Delete your tracker?', 'Deletes all tracker records and turns logging off. Clock settings and backup files are kept.'],
  day: ['Delete this day?', 'This cannot be undone. Backup files are kept.'],
};

/**
 * The form of the "off" (set up) and "locked" (unlock) screens.
 * @param {TrackerModel} model
 * @param {boolean} settingUp
 */
function secretForm(model, settingUp) {
  const form = element('form');
  const passphrase = passwordInput();
  const again = passwordInput();
  const consent = element('input');
  consent.type = 'checkbox';
  consent.required = true;
  const error = formError();
  form.append(field('Passphrase', passphrase));
  if (settingUp) {
    form.append(
      field('Repeat passphrase', again),
      paragraph('Use at least 12 characters. Keep it safe: it cannot be recovered.', 'small muted'),
      field('Enable encrypted local logging', consent),
    );
  }
  form.append(error, submitButton(settingUp ? 'Enable local logging' : 'Unlock logs'));
  onSubmit(form, () => {
    if (!isAcceptablePassphrase(passphrase.value)) {
      error.textContent = 'Use a passphrase of at least 12 characters.';
      return;
    }
    if (settingUp && again.value !== passphrase.value) {
      error.textContent = PASSPHRASES_DIFFER;
      return;
    }
    const secret = passphrase.value;
    error.textContent = '';
    passphrase.value = '';
    again.value = '';
    if (settingUp) model.enroll(secret, consent.checked);
    else model.unlock(secret);
  });
  return form;
}

/** @param {import('./tracker-model.js').TrackerModel} model */
export function openTrackerDialog(model) {
  // An outcome belongs to the opening that caused it: a dialog opened anew
  // starts without the last one's sentence.
  model.clearMessage();
  // Escape answers an open question "no" and keeps the tracker open.
  const { dialog, close, show } = createDialog('Fasting tracker', undefined, () => actions.withdrawQuestion());
  dialog.classList.add('logging-dialog');
  const body = element('div', 'logging-body');
  const status = statusBand();
  dialog.append(body, status.node);

  /** @type {TrackerView} */
  const view = {
    // The unsaved day form and the delete being asked about.
    pendingDay: null,
    pendingDelete: null,
    closed: false,
    // Where the focus goes once the next drawing is in place.
    focusAfterRender: null,
    // The control that had the focus when a drawing replaced it, until a
    // drawing with usable controls gives it a successor.
    lostFocus: null,
    // Whether the last drawing asked "Replace local logs?".
    askedRestore: false,
  };
  // A drawing that comes while a button is held down waits for its release,
  // so the press lands on what the person pressed.
  const render = afterRelease(() => renderTracker({ dialog, body, status, model, view, actions, close }));
  const actions = trackerActions(model, view, render);

  dialog.addEventListener('close', () => {
    view.closed = true;
    view.pendingDay = null;
    body.replaceChildren();
    model.removeEventListener('change', render);
    // A chosen backup and its preview do not outlive the dialog.
    model.clearBackup();
  }, { once: true });

  model.addEventListener('change', render);
  render();
  show();
  if (model.state !== 'unlocked') model.refresh();
}

/**
 * The dialog's own steps: the day form, the delete questions, their answers.
 * @param {TrackerModel} model
 * @param {TrackerView} view
 * @param {() => void} render
 * @returns {TrackerActions}
 */
function trackerActions(model, view, render) {
  /** @param {string | null} selector */
  function renderAndFocus(selector) {
    view.focusAfterRender = selector;
    render();
  }

  // A step of the dialog's own (a form opened or dropped, a delete asked or
  // withdrawn) ends the last outcome's sentence.
  /**
   * @param {() => void} change
   * @param {string | null} [selector]
   */
  function step(change, selector = null) {
    change();
    model.clearMessage();
    renderAndFocus(selector);
  }

  return {
    openDay(day) {
      step(() => {
        view.pendingDay = day;
        view.pendingDelete = null;
      }, 'input, select');
    },
    askDelete(which) {
      step(() => {
        view.pendingDay = null;
        view.pendingDelete = which;
      }, '.tracker-confirmation button');
    },
    cancelDelete: () => withdrawDelete(),
    async confirmDelete(target) {
      const done = target === 'all' ? await model.deleteLogs() : await model.deleteDay(target);
      if (done && view.pendingDelete === target) {
        view.pendingDelete = null;
        render();
      }
    },
    async saveDay(day, log) {
      if ((await model.putDay(log)) && view.pendingDay === day) {
        view.pendingDay = null;
        // The saved day's own button takes the place of "Save day".
        renderAndFocus(`[data-day="${day.id}"] button`);
      }
    },
    cancelDay: () => step(() => { view.pendingDay = null; }),
    withdrawQuestion() {
      if (view.pendingDelete !== null) {
        withdrawDelete();
        return true;
      }
      if (model.backupFile !== null && model.snapshot()?.state === 'unlocked') {
        view.focusAfterRender = CHOOSE_BACKUP;
        model.clearBackup();
        return true;
      }
      return false;
    },
  };

  // The button that asked takes the focus back.
  function withdrawDelete() {
    const asked = view.pendingDelete;
    step(() => { view.pendingDelete = null; }, asked === 'all' ? DELETE_ALL : `[data-day="${asked}"] .text-button`);
  }
}

/**
 * @param {string} target "all", or the id of a day
 * @param {TrackerActions} actions
 */
function confirmation(target, actions) {
  const [title, text] = target === 'all' ? CONFIRMATIONS.all : CONFIRMATIONS.day;
  const section = element('section', 'tracker-confirmation');
  const row = element('div', 'actions');
  row.append(
    button('Cancel deletion', actions.cancelDelete, 'button secondary'),
    button('Confirm deletion', () => actions.confirmDelete(target), 'button danger'),
  );
  section.append(element('h3', '', title), paragraph(text), row);
  return section;
}

/**
 * @param {UnlockedSnapshot} snapshot
 * @param {TrackerModel} model
 * @param {TrackerView} view
 * @param {TrackerActions} actions
 */
function unlockedScreen(snapshot, model, view, actions) {
  const bar = element('div', 'actions tracker-actions');
  bar.append(
    button('Add day', () => actions.openDay(newDay(snapshot.records, model.now()))),
    button('Lock tracker', () => model.lock(), 'text-button'),
  );
  /** @type {HTMLElement[]} */
  const parts = [bar];
  if (view.pendingDay) {
    const day = view.pendingDay;
    parts.push(dayEditor(day, {
      now: model.now(),
      busy: model.busy,
      save: (log) => actions.saveDay(day, log),
      cancel: actions.cancelDay,
    }));
  }
  if (view.pendingDelete) parts.push(confirmation(view.pendingDelete, actions));
  if (!view.pendingDay && !view.pendingDelete) {
    parts.push(
      ...dayList(snapshot.records.dailyLogs, {
        edit: (log) => actions.openDay(editedDay(log)),
        remove: (log) => actions.askDelete(log.id),
      }),
      ...earlierRecords(snapshot.records),
    );
  }
  return parts;
}

/**
 * @param {TrackerSnapshot | null} snapshot
 * @param {TrackerModel} model
 * @param {TrackerView} view
 * @param {TrackerActions} actions
 */
function screen(snapshot, model, view, actions) {
  switch (snapshot?.state) {
    case 'off':
      return [
        paragraph('Log your weight and whether you followed your plan each day.'),
        element('h3', '', 'Set up your tracker'),
        secretForm(model, true),
      ];
    case 'locked':
      return [
        paragraph('Unlock once to use your tracker while the app is open.'),
        element('h3', '', 'Unlock your tracker'),
        secretForm(model, false),
      ];
    case 'unlocked':
      return unlockedScreen(snapshot, model, view, actions);
    default:
      // Trying again cannot bring a missing service; saying which one can.
      if (model.lastError === 'no-session-service') return [paragraph(SESSION_SERVICE_MISSING)];
      return [paragraph('Could not open your log.'), button('Try again', () => model.refresh())];
  }
}

/**
 * @param {TrackerSnapshot} snapshot
 * @param {TrackerActions} actions
 */
function privacy(snapshot, actions) {
  const details = element('details');
  details.append(element('summary', '', 'Privacy & storage'), ...PRIVACY.map((text) => paragraph(text)));
  if (snapshot.state === 'unlocked') {
    details.append(button('Delete tracker data', () => actions.askDelete('all'), 'text-button danger-text'));
  }
  return details;
}

/**
 * The dialog's status line, below its scrolled body, so it lies over nothing.
 * Once shown it keeps its room: an ended message leaves the line empty rather
 * than letting the body grow back under the pointer.
 */
function statusBand() {
  const node = element('p', 'message');
  node.setAttribute('role', 'status');
  node.hidden = true;
  return {
    node,
    /** @param {string} text */
    show(text) {
      if (node.textContent === text) return;
      const ended = text === '';
      node.style.minHeight = ended ? `${node.offsetHeight}px` : '';
      // An ended message's room stays, unseen.
      node.style.visibility = ended ? 'hidden' : '';
      node.textContent = text;
      if (!ended) node.hidden = false;
    },
  };
}

/**
 * Redraws the whole body from the model's snapshot.
 * @param {{dialog: HTMLDialogElement, body: HTMLElement, status: ReturnType<typeof statusBand>,
 *   model: TrackerModel, view: TrackerView, actions: TrackerActions, close: () => void}} parts
 */
function renderTracker({ dialog, body, status, model, view, actions, close }) {
  if (view.closed) return;
  const open = new Set([...body.querySelectorAll('details[open] > summary')].map((summary) => summary.textContent));
  const snapshot = model.snapshot();
  if (snapshot?.state !== 'unlocked') {
    view.pendingDay = null;
    view.pendingDelete = null;
  }
  const active = document.activeElement;
  if (active && active !== body && body.contains(active)) {
    view.lostFocus = describeFocus(/** @type {import('./focus-successor.js').Control} */ (active));
    holdFocus(dialog);
  }
  status.show(model.message);
  const shown = screen(snapshot, model, view, actions);
  body.replaceChildren(...shown);
  if (snapshot) body.append(backupSection(model, snapshot), privacy(snapshot, actions));
  body.append(button('Back to clock', close, 'button secondary'));
  for (const summary of body.querySelectorAll('details > summary')) {
    if (open.has(summary.textContent)) /** @type {HTMLDetailsElement} */ (summary.parentElement).open = true;
  }
  if (model.busy) {
    for (const control of /** @type {NodeListOf<HTMLButtonElement | HTMLInputElement | HTMLSelectElement>} */ (body.querySelectorAll('button, input, select'))) control.disabled = true;
  }
  // Only an unlocked snapshot has a preview; a closed one reads as none.
  placeFocus(body, model, view, Boolean(/** @type {Partial<UnlockedSnapshot> | null} */ (snapshot)?.preview), shown);
}

// The dialog itself holds the focus while its body is rebuilt and while a
// request has every control disabled, so it never falls to the page.
/** @param {HTMLDialogElement} dialog */
function holdFocus(dialog) {
  dialog.tabIndex = -1;
  dialog.focus({ preventScroll: true });
}

/**
 * Gives the focus to the asked-for control, or a successor of the lost one.
 * @param {HTMLElement} body
 * @param {TrackerModel} model
 * @param {TrackerView} view
 * @param {boolean} hasPreview
 * @param {HTMLElement[]} shown the nodes of the current screen
 */
function placeFocus(body, model, view, hasPreview, shown) {
  const asksRestore = hasPreview && model.backupFile !== null;
  if (asksRestore && !view.askedRestore) view.focusAfterRender = '.restore-question';
  view.askedRestore = asksRestore;
  if (view.focusAfterRender) {
    const target = /** @type {HTMLElement | null} */ (body.querySelector(view.focusAfterRender));
    target?.focus({ preventScroll: true });
    target?.scrollIntoView?.({ block: 'center' });
    view.focusAfterRender = null;
    view.lostFocus = null;
  } else if (view.lostFocus && !model.busy) {
    if (!body.contains(document.activeElement)) focusSuccessor(body, shown, view.lostFocus)?.focus();
    view.lostFocus = null;
  }
}
