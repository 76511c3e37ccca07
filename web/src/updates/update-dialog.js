// The dialog "App updates": the phase, the download's progress, the release
// notes and the buttons for the next step, redrawn from every status. While
// an installation is asked for or prepared the dialog is locked: it cannot be
// closed, Escape does nothing and every button is disabled.
import { button, createDialog, element, paragraph } from '../dom/index.js';
import { afterRelease } from '../dom/press-watch.js';
import { phaseText, refusalText } from './update-texts.js';

/**
 * @typedef {import('../types.js').UpdateStatus} UpdateStatus
 * @typedef {import('./updater-model.js').UpdaterModel} UpdaterModel
 * @typedef {import('./updater-model.js').UpdateRequest} UpdateRequest
 */

/**
 * One open dialog's own state, as `updateSession` starts it.
 * @typedef {object} UpdateSession
 * @property {boolean} closed
 * @property {boolean} installInFlight
 * @property {string} message the refusal of the last request, or ''
 * @property {() => void} unsubscribe
 * @property {() => boolean} locked
 * @property {() => void} end
 */

/**
 * What one drawing of the content needs besides the status.
 * @typedef {object} ContentContext
 * @property {string} message
 * @property {boolean} locked
 * @property {(label: string, op: UpdateRequest, className?: string) => HTMLButtonElement} requestButton
 * @property {() => void} close
 */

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
  const session = updateSession(model);
  const { dialog, close, show } = createDialog('App updates', () => {
    if (session.locked()) return false;
    session.end();
    return true;
  });
  dialog.classList.add('update-dialog');
  const body = element('div');
  dialog.append(body);
  const focus = focusCarrier(dialog, body);

  function draw() {
    if (session.closed) return;
    focus.redraw(() => body.replaceChildren(...content(model.snapshot(), {
      message: session.message, locked: session.locked(), requestButton, close,
    })), session.locked);
  }

  /** @param {import('./updater-model.js').UpdateRequest} op */
  async function runUpdateRequest(op) {
    session.message = '';
    if (op.op === 'install') {
      session.installInFlight = true;
      draw();
    }
    try {
      await model.request(op);
    } catch (code) {
      session.message = refusalText(code);
    } finally {
      session.installInFlight = false;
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
      focus.carry(label);
      /** @type {HTMLButtonElement} */ (event.currentTarget).disabled = true;
      runUpdateRequest(op);
    }, className);
  }

  // A status that comes while a button is held down is drawn after its release.
  session.unsubscribe = model.subscribe(afterRelease(draw));
  guardWhileLocked(dialog, session);
  draw();
  show();
  if (CHECKS_ON_OPEN.has(model.snapshot().phase)) runUpdateRequest({ op: 'check' });
  return dialog;
}

/**
 * What one open dialog knows beyond the model's status.
 * @param {UpdaterModel} model
 * @returns {UpdateSession}
 */
function updateSession(model) {
  /** @type {UpdateSession} */
  const session = {
    closed: false,
    installInFlight: false,
    message: '',
    unsubscribe: () => {},
    locked: () => session.installInFlight || model.snapshot().phase === 'installing',
    end() {
      if (session.closed) return;
      session.closed = true;
      session.unsubscribe();
      // Leaving while something runs stops it; whether the cancel arrives changes nothing here.
      if (CANCELLABLE.has(model.snapshot().phase)) model.request({ op: 'cancel' }).catch(() => {});
    },
  };
  return session;
}

/**
 * @param {HTMLDialogElement} dialog
 * @param {UpdateSession} session
 */
function guardWhileLocked(dialog, session) {
  // Escape while locked must not reach the dialog's own handling at all.
  dialog.addEventListener('cancel', (event) => {
    if (!session.locked()) return;
    event.preventDefault();
    event.stopImmediatePropagation();
  }, { capture: true });
  // A dialog the browser closed by itself and the guard opened again is still in use.
  dialog.addEventListener('close', () => {
    if (!dialog.open) session.end();
  });
}

// The label of the focused button, carried over a locked redraw and from a
// pressed button to the next drawing: a disabled button cannot hold the
// focus, and the browser may hand it to the dialog's close button meanwhile.
/**
 * @param {HTMLDialogElement} dialog
 * @param {HTMLElement} body the dialog's content, below its title
 */
function focusCarrier(dialog, body) {
  /** @type {string | null} */
  let carriedLabel = null;

  function focusedLabel() {
    const focused = document.activeElement;
    return focused?.tagName === 'BUTTON' && dialog.contains(focused) ? focused.textContent : null;
  }

  return {
    /** @param {string} label */
    carry(label) {
      carriedLabel = label;
    },
    /**
     * Replaces the content, disables every button while locked and puts the focus back.
     * @param {() => void} replaceContent
     * @param {() => boolean} locked
     */
    redraw(replaceContent, locked) {
      const carried = carriedLabel !== null && (focusLost() || !body.contains(document.activeElement));
      const label = carried ? carriedLabel : focusedLabel();
      replaceContent();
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
    },
  };
}

/**
 * @param {UpdateStatus} status
 * @param {ContentContext} context
 */
function content(status, { message, locked, requestButton, close }) {
  const nodes = [
    paragraph(`Version ${status.currentVersion}`, 'small muted'),
    withRole(paragraph(phaseText(status)), 'status'),
  ];
  if (message !== '') nodes.push(withRole(paragraph(message, 'error'), 'alert'));
  if (status.phase === 'downloading') nodes.push(progressBar(status));
  if (status.notes !== null && WITH_NOTES.has(status.phase)) nodes.push(releaseNotes(status.notes));
  if (status.phase === 'ready') nodes.push(paragraph(TEXTS.restart));
  if (locked) nodes.push(paragraph(TEXTS.keepOpen, 'small muted'));
  const actions = element('div', 'actions');
  actions.append(...actionButtons(status, locked, requestButton, close));
  nodes.push(actions, paragraph(TEXTS.privacy, 'small muted'));
  return nodes;
}

/**
 * @param {UpdateStatus} status
 * @param {boolean} locked
 * @param {ContentContext['requestButton']} requestButton
 * @param {() => void} close
 */
function actionButtons(status, locked, requestButton, close) {
  const busy = BUSY.has(status.phase);
  const buttons = [];
  if (status.phase === 'available' && status.token !== null) {
    buttons.push(requestButton('Download update', { op: 'download', token: status.token }));
  } else if (status.phase === 'ready' && status.token !== null) {
    buttons.push(requestButton('Install and restart', { op: 'install', token: status.token }));
  } else if (!busy && !locked) {
    buttons.push(requestButton('Check for updates', { op: 'check' }));
  }
  if (CANCELLABLE.has(status.phase)) {
    buttons.push(requestButton('Cancel', { op: 'cancel' }, 'button secondary'));
  } else {
    buttons.push(button(closingLabel(status, locked), close, 'button secondary'));
  }
  return buttons;
}

/**
 * @param {UpdateStatus} status
 * @param {boolean} locked
 */
function closingLabel(status, locked) {
  if (locked) return 'Installing…';
  return WITH_NOTES.has(status.phase) ? 'Later' : 'Done';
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
