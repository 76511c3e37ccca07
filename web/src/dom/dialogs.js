// Modal dialogs: a titled <dialog> with a close button, an optional guard that
// can refuse closing (also on Escape), and focus returned to where it was.
import { button, element, paragraph } from './elements.js';

// Heading ids only grow while the page lives, so an id is never reused.
let dialogCount = 0;

// When the opener is gone (and no rebuilt view holds a control of its id),
// the focus goes to the clock's edit button, or else
// to the main area. Asked one after the other: as a single selector list
// `#main` would always win, since it precedes the button inside it.
const FOCUS_FALLBACKS = ['[data-action="edit"]', '#main'];

/**
 * Gives the focus back to the control that opened something, or to the first
 * of the fallbacks present.
 * @param {Element | null} opener
 * @param {string[]} [fallbacks] selectors, asked in order
 */
export function returnFocus(opener, fallbacks = FOCUS_FALLBACKS) {
  if (opener instanceof HTMLElement && opener.isConnected) {
    opener.focus();
    return;
  }
  // A view rebuilt while the dialog was open holds a new copy of the opener.
  const rebuilt = opener instanceof HTMLElement && opener.id !== '' ? document.getElementById(opener.id) : null;
  if (rebuilt) {
    rebuilt.focus();
    return;
  }
  for (const selector of fallbacks) {
    const target = /** @type {HTMLElement | null} */ (document.querySelector(selector));
    if (target) {
      target.focus();
      return;
    }
  }
}

/**
 * Creates a closed dialog, already appended to the body.
 * @param {string} title
 * @param {() => boolean} [canClose] refuses closing by answering false
 * @param {() => boolean} [takeEscape] answers true when something inside the
 *   dialog (a question it asks) took the Escape, which then closes nothing
 * @returns {{dialog: HTMLDialogElement, close: () => void, show: () => void}}
 */
export function createDialog(title, canClose, takeEscape) {
  const opener = document.activeElement;
  const dialog = element('dialog', 'dialog');
  const heading = element('h2', '', title);
  dialogCount += 1;
  heading.id = `dialog-title-${dialogCount}`;
  dialog.setAttribute('aria-labelledby', heading.id);

  let closing = false;
  function finish() {
    closing = true;
    dialog.close();
    dialog.remove();
    returnFocus(opener);
  }

  function close() {
    if (!dialog.isConnected) return;
    if (canClose && !canClose()) return;
    finish();
  }

  const closeButton = button('×', close, 'icon-button');
  closeButton.setAttribute('aria-label', 'Close dialog');
  const head = element('div', 'dialog-head');
  head.append(heading, closeButton);
  dialog.append(head);

  // Escape arrives as "cancel"; the dialog closes only through the guard.
  dialog.addEventListener('cancel', (event) => {
    event.preventDefault();
    if (takeEscape?.()) return;
    close();
  });
  // A browser may still close the dialog itself: it makes "cancel" not
  // cancelable after repeated Escapes without a user gesture. The guard
  // decides then too, and a refusal opens the dialog again.
  dialog.addEventListener('close', () => {
    if (closing || !dialog.isConnected) return;
    if (canClose && !canClose()) dialog.showModal();
    else finish();
  });

  document.body.append(dialog);
  return { dialog, close, show: () => dialog.showModal() };
}

/**
 * Asks a yes-or-no question. Resolves once: true for the confirm button,
 * false for Cancel and for any other way of closing the dialog.
 * @param {string} title
 * @param {string} text
 * @param {string} confirmLabel
 * @returns {Promise<boolean>}
 */
export function confirmDialog(title, text, confirmLabel) {
  return new Promise((resolve) => {
    const { dialog, close, show } = createDialog(title);
    let settled = false;
    /** @param {boolean} answer */
    const settle = (answer) => {
      if (settled) return;
      settled = true;
      resolve(answer);
      close();
    };

    const cancel = button('Cancel', () => settle(false), 'button secondary');
    const confirm = button(confirmLabel, () => settle(true), 'button danger');
    const actions = element('div', 'actions');
    actions.append(cancel, confirm);
    dialog.append(paragraph(text), actions);
    dialog.addEventListener('close', () => settle(false));

    show();
    cancel.focus();
  });
}
