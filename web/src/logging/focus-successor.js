// Where the focus goes when the tracker dialog redraws its body: the body is
// rebuilt on every change of the model, and a request in flight disables
// every control on the way, so the control that had the focus is gone. Its
// successor is the control of the same kind and label in the new drawing
// (for a form's submit button, that form's first field, since a refused
// passphrase is emptied), or else the new screen's first field or control,
// or its heading.

const CONTROLS = 'input, select, textarea, button, summary';

/** @typedef {HTMLElement & {form?: HTMLFormElement | null, disabled?: boolean, type?: string}} Control */

/**
 * What identifies a focused control across drawings.
 * @param {Control} node
 */
export function describeFocus(node) {
  const fieldLabel = node.closest('label.field')?.querySelector('.field-label')?.textContent;
  return { tag: node.localName, label: fieldLabel ?? node.textContent, submit: node.type === 'submit' };
}

/** @param {Control} node */
const usable = (node) => !node.disabled && !node.hidden;

/**
 * @param {Element} body the redrawn body
 * @param {HTMLElement[]} screen the nodes of the current screen, in order
 * @param {{tag: string, label: string, submit: boolean}} lost
 * @returns {HTMLElement | undefined}
 */
export function focusSuccessor(body, screen, lost) {
  const same = [.../** @type {NodeListOf<Control>} */ (body.querySelectorAll(CONTROLS))]
    .find((node) => usable(node) && node.localName === lost.tag && describeFocus(node).label === lost.label);
  // A submit button always sits in its form.
  if (same) return lost.submit ? [.../** @type {NodeListOf<Control>} */ (/** @type {HTMLFormElement} */ (same.form).querySelectorAll('input, select'))].find(usable) ?? same : same;
  /** @param {string} selector */
  const within = (selector) => screen.flatMap((node) => (node.matches(selector) ? [node] : [.../** @type {NodeListOf<HTMLElement>} */ (node.querySelectorAll(selector))]));
  const first = within('input, select, textarea').find(usable) ?? within('button').find(usable);
  if (first) return first;
  const heading = within('h3')[0];
  if (heading) heading.tabIndex = -1;
  return heading;
}
