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

const PRIVACY = [
  'Your log is encrypted on this computer. No account or cloud sync.',
  'The tracker stays unlocked while you use the app. Closing the app, locking your computer, or sleep locks it. You can also lock it yourself.',
  'Daily logs are kept for 90 days. Older records are removed when you next unlock or save. Backup files do not expire.',
  'Your check-in records what you report. It does not verify fasting or measure fat loss.',
];

/**
 * @typedef {import('./tracker-model.js').TrackerModel} TrackerModel
 * @typedef {import('../types.js').TrackerSnapshot} TrackerSnapshot
 */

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
  const { dialog, close, show } = createDialog('Fasting tracker');
  dialog.classList.add('logging-dialog');
  const body = element('div', 'logging-body');
  dialog.append(body);

  /** @type {import('./day-editor.js').PendingDay | null} */
  let pendingDay = null;
  /** @type {string | null} "all", or the id of a day */
  let pendingDelete = null;
  let closed = false;
  // Where the focus goes once the next drawing is in place.
  /** @type {string | null} */
  let focusAfterRender = null;
  // The control that had the focus when a drawing replaced it, until a
  // drawing with usable controls gives it a successor.
  /** @type {ReturnType<typeof describeFocus> | null} */
  let lostFocus = null;
  // Whether the last drawing asked "Replace local logs?".
  let askedRestore = false;

  /** @param {string | null} selector */
  function renderAndFocus(selector) {
    focusAfterRender = selector;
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

  /** @param {import('./day-editor.js').PendingDay} day */
  function openDay(day) {
    step(() => {
      pendingDay = day;
      pendingDelete = null;
    }, 'input, select');
  }

  /** @param {string} which */
  function askDelete(which) {
    step(() => {
      pendingDay = null;
      pendingDelete = which;
    }, '.tracker-confirmation button');
  }

  function confirmation() {
    const [title, text] = pendingDelete === 'all' ? CONFIRMATIONS.all : CONFIRMATIONS.day;
    const section = element('section', 'tracker-confirmation');
    const row = element('div', 'actions');
    // Drawn only while a delete is pending.
    const target = /** @type {string} */ (pendingDelete);
    row.append(
      button('Cancel deletion', () => step(() => { pendingDelete = null; }), 'button secondary'),
      button('Confirm deletion', async () => {
        const done = target === 'all' ? await model.deleteLogs() : await model.deleteDay(target);
        if (done && pendingDelete === target) {
          pendingDelete = null;
          render();
        }
      }, 'button danger'),
    );
    section.append(element('h3', '', title), paragraph(text), row);
    return section;
  }

  /** @param {import('../types.js').UnlockedSnapshot} snapshot */
  function unlockedScreen(snapshot) {
    const bar = element('div', 'actions tracker-actions');
    bar.append(
      button('Add day', () => openDay(newDay(snapshot.records, model.now()))),
      button('Lock tracker', () => model.lock(), 'text-button'),
    );
    /** @type {HTMLElement[]} */
    const parts = [bar];
    if (pendingDay) {
      const day = pendingDay;
      parts.push(dayEditor(day, {
        now: model.now(),
        busy: model.busy,
        save: async (log) => {
          if ((await model.putDay(log)) && pendingDay === day) {
            pendingDay = null;
            // The saved day's own button takes the place of "Save day".
            renderAndFocus(`[data-day="${day.id}"] button`);
          }
        },
        cancel: () => step(() => { pendingDay = null; }),
      }));
    }
    if (pendingDelete) parts.push(confirmation());
    if (!pendingDay && !pendingDelete) {
      parts.push(
        ...dayList(snapshot.records.dailyLogs, { edit: (log) => openDay(editedDay(log)), remove: (log) => askDelete(log.id) }),
        ...earlierRecords(snapshot.records),
      );
    }
    return parts;
  }

  /** @param {TrackerSnapshot | null} snapshot */
  function screen(snapshot) {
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
        return unlockedScreen(snapshot);
      default:
        // Trying again cannot bring a missing service; saying which one can.
        if (model.lastError === 'no-session-service') return [paragraph(SESSION_SERVICE_MISSING)];
        return [paragraph('Could not open your log.'), button('Try again', () => model.refresh())];
    }
  }

  /** @param {TrackerSnapshot} snapshot */
  function privacy(snapshot) {
    const details = element('details');
    details.append(element('summary', '', 'Privacy & storage'), ...PRIVACY.map((text) => paragraph(text)));
    if (snapshot.state === 'unlocked') {
      details.append(button('Delete tracker data', () => askDelete('all'), 'text-button danger-text'));
    }
    return details;
  }

  function render() {
    if (closed) return;
    const open = new Set([...body.querySelectorAll('details[open] > summary')].map((summary) => summary.textContent));
    const snapshot = model.snapshot();
    if (snapshot?.state !== 'unlocked') {
      pendingDay = null;
      pendingDelete = null;
    }
    const active = document.activeElement;
    if (active && active !== body && body.contains(active)) lostFocus = describeFocus(/** @type {import('./focus-successor.js').Control} */ (active));
    const status = element('p', 'message', model.message);
    status.setAttribute('role', 'status');
    status.hidden = model.message === '';
    const shown = screen(snapshot);
    body.replaceChildren(status, ...shown);
    if (snapshot) body.append(backupSection(model, snapshot), privacy(snapshot));
    body.append(button('Back to clock', close, 'button secondary'));
    for (const summary of body.querySelectorAll('details > summary')) {
      if (open.has(summary.textContent)) /** @type {HTMLDetailsElement} */ (summary.parentElement).open = true;
    }
    if (model.busy) {
      for (const control of /** @type {NodeListOf<HTMLButtonElement | HTMLInputElement | HTMLSelectElement>} */ (body.querySelectorAll('button, input, select'))) control.disabled = true;
    }
    const asksRestore = snapshot?.state === 'unlocked' && Boolean(snapshot.preview) && model.backupFile !== null;
    if (asksRestore && !askedRestore) focusAfterRender = '.restore-question';
    askedRestore = asksRestore;
    if (focusAfterRender) {
      const target = /** @type {HTMLElement | null} */ (body.querySelector(focusAfterRender));
      target?.focus({ preventScroll: true });
      target?.scrollIntoView?.({ block: 'center' });
      focusAfterRender = null;
      lostFocus = null;
    } else if (lostFocus && !model.busy) {
      if (!body.contains(document.activeElement)) focusSuccessor(body, shown, lostFocus)?.focus();
      lostFocus = null;
    }
  }

  dialog.addEventListener('close', () => {
    closed = true;
    pendingDay = null;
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
