// The dialog "App updates": the phase, the download's progress, the release
// notes and the buttons for the next step, redrawn from every status. While
// an installation is asked for or prepared the dialog is locked: it cannot be
// closed, Escape does nothing and every button is disabled.
import { button, createDialog, element, paragraph } from '../dom/index.js';
import { phaseText, refusalText } from './update-texts.js';

/** @typedef {import('../types.js').UpdateStatus} UpdateStatus */

const BUSY = new Set(['checking', 'downloading', 'installing']);
const CANCELLABLE = new Set(['checking', 'downloading']);
const CHECKS_ON_OPEN = new Set(['idle', 'current', 'error']);
const WITH_NOTES = new Set(['available', 'ready']);

const TEXTS = {
  restart: 'The app will restart. Your settings and tracker records are kept.',
  keepOpen: 'Keep the app open. Your system may ask for permission.',
  privacy: 'Updates are checked only when you ask. No tracker data is sent.',
};

/**
 * Builds and shows a new update dialog over the model.
 * @param {import('./updater-model.js').UpdaterModel} model
 * @returns {HTMLDialogElement}
 */
export function openUpdateDialog(model) {
  let closed = false;
  let installInFlight = false;
  let message = '';
  let unsubscribe = () => {};

  const locked = () => installInFlight || model.snapshot().phase === 'installing';

  function closingSteps() {
    if (closed) return;
    closed = true;
    unsubscribe();
    // Leaving while something runs stops it; whether the cancel arrives changes nothing here.
    if (CANCELLABLE.has(model.snapshot().phase)) model.request({ op: 'cancel' }).catch(() => {});
  }

  const { dialog, close, show } = createDialog('App updates', () => {
    if (locked()) return false;
    closingSteps();
    return true;
  });
  dialog.classList.add('update-dialog');
  const body = element('div');
  dialog.append(body);

  /** @param {import('./updater-model.js').UpdateRequest} op */
  async function runUpdateRequest(op) {
    message = '';
    if (op.op === 'install') {
      installInFlight = true;
      draw();
    }
    try {
      await model.request(op);
    } catch (code) {
      message = refusalText(code);
    } finally {
      installInFlight = false;
      draw();
    }
  }

  // A pressed button stays disabled until the next redraw, so a double click
  // sends one request, not a second one that the back end refuses as busy.
  /**
   * @param {string} label
   * @param {import('./updater-model.js').UpdateRequest} op
   * @param {string} [className]
   */
  function requestButton(label, op, className) {
    return button(label, (event) => {
      // Disabled, it loses the focus: the next drawing gives it a successor.
      carriedLabel = label;
      /** @type {HTMLButtonElement} */ (event.currentTarget).disabled = true;
      runUpdateRequest(op);
    }, className);
  }

  /** @param {UpdateStatus} status */
  function actionButtons(status) {
    const busy = BUSY.has(status.phase);
    const buttons = [];
    if (status.phase === 'available' && status.token !== null) {
      buttons.push(requestButton('Download update', { op: 'download', token: status.token }));
    } else if (status.phase === 'ready' && status.token !== null) {
      buttons.push(requestButton('Install and restart', { op: 'install', token: status.token }));
    } else if (!busy && !locked()) {
      buttons.push(requestButton('Check for updates', { op: 'check' }));
    }
    if (CANCELLABLE.has(status.phase)) {
      buttons.push(requestButton('Cancel', { op: 'cancel' }, 'button secondary'));
    } else {
      buttons.push(button(closingLabel(status), close, 'button secondary'));
    }
    return buttons;
  }

  /** @param {UpdateStatus} status */
  function closingLabel(status) {
    if (locked()) return 'Installing…';
    return WITH_NOTES.has(status.phase) ? 'Later' : 'Done';
  }

  /** @param {UpdateStatus} status */
  function content(status) {
    const nodes = [
      paragraph(`Version ${status.currentVersion}`, 'small muted'),
      withRole(paragraph(phaseText(status)), 'status'),
    ];
    if (message !== '') nodes.push(withRole(paragraph(message, 'error'), 'alert'));
    if (status.phase === 'downloading') nodes.push(progressBar(status));
    if (status.notes !== null && WITH_NOTES.has(status.phase)) nodes.push(releaseNotes(status.notes));
    if (status.phase === 'ready') nodes.push(paragraph(TEXTS.restart));
    if (locked()) nodes.push(paragraph(TEXTS.keepOpen, 'small muted'));
    const actions = element('div', 'actions');
    actions.append(...actionButtons(status));
    nodes.push(actions, paragraph(TEXTS.privacy, 'small muted'));
    return nodes;
  }

  // The label of the focused button, carried over a locked redraw and from a
  // pressed button to the next drawing: a disabled button cannot hold the
  // focus, and the browser may hand it to the dialog's close button meanwhile.
  /** @type {string | null} */
  let carriedLabel = null;

  function focusedLabel() {
    const focused = document.activeElement;
    return focused?.tagName === 'BUTTON' && dialog.contains(focused) ? focused.textContent : null;
  }

  function draw() {
    if (closed) return;
    const carried = carriedLabel !== null && (focusLost() || !body.contains(document.activeElement));
    const label = carried ? carriedLabel : focusedLabel();
    body.replaceChildren(...content(model.snapshot()));
    const disabled = locked();
    const buttons = [...dialog.querySelectorAll('button')];
    for (const node of buttons) node.disabled = disabled;
    carriedLabel = disabled ? label : null;
    if (label === null || disabled) return;
    const same = buttons.find((node) => node.textContent === label);
    // A button that went with the old content hands the focus to the first
    // action, so the keyboard stays in the dialog.
    const successor = carried || focusLost() ? /** @type {HTMLButtonElement | null} */ (body.querySelector('.actions button')) : null;
    (same ?? successor)?.focus({ preventScroll: true });
  }

  unsubscribe = model.subscribe(draw);
  // Escape while locked must not reach the dialog's own handling at all.
  dialog.addEventListener('cancel', (event) => {
    if (!locked()) return;
    event.preventDefault();
    event.stopImmediatePropagation();
  }, { capture: true });
  // A dialog the browser closed by itself and the guard opened again is still in use.
  dialog.addEventListener('close', () => {
    if (!dialog.open) closingSteps();
  });

  draw();
  show();
  if (CHECKS_ON_OPEN.has(model.snapshot().phase)) runUpdateRequest({ op: 'check' });
  return dialog;
}

// Nothing, or an element no longer in the page, has the focus.
function focusLost() {
  const focused = document.activeElement;
  return focused === null || focused === document.body || !focused.isConnected;
}

/**
 * @param {HTMLElement} node
 * @param {string} role
 */
function withRole(node, role) {
  node.setAttribute('role', role);
  return node;
}

/** @param {UpdateStatus} status */
function progressBar(status) {
  const bar = element('progress', 'update-progress');
  bar.setAttribute('aria-label', 'Update download');
  // Without an announced size the bar stays indeterminate: no value at all.
  if (status.total !== null && status.total > 0) {
    bar.max = status.total;
    bar.value = status.downloaded;
  }
  return bar;
}

/** @param {string} notes */
function releaseNotes(notes) {
  const details = element('details');
  details.append(element('summary', '', 'What’s new'), paragraph(notes, 'update-notes'));
  return details;
}
