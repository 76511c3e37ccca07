// One gesture presses one thing. A double click is a single gesture to the
// person making it, but the page sees two clicks; when the first one changes
// what lies under the pointer (a form gives way to the list, a question is
// drawn where its button was), the second must not press what came there.
// Likewise a held key repeats its press, and must not answer a question the
// first press opened.

const CONTROLS = 'button, summary, a[href], label, input, select, textarea';
// Text fields take held keys as typing.
const TYPED_INTO = 'textarea, input:not([type="button"], [type="submit"], [type="reset"], [type="checkbox"], [type="radio"], [type="range"], [type="color"], [type="file"], [type="image"])';

/**
 * The control a pointer event is aimed at, or the element itself.
 * @param {EventTarget | null} target
 * @returns {Element | null}
 */
function controlOf(target) {
  if (!(target instanceof Element)) return null;
  return target.closest(CONTROLS) ?? target;
}

// What acts when pressed: pressed twice by one gesture, it would act twice
// (a link opens its publication twice).
const BUTTONS = 'button, a[href], input:is([type="button"], [type="submit"], [type="reset"], [type="image"])';
/** @param {Element | null} control */
const isButton = (control) => control?.matches(BUTTONS) === true;

/**
 * Whether a press that is the `count`th of one multi-click goes through:
 * only the first, or a later one on the same control as the first when that
 * control is not a button or link (a summary or a box may be toggled twice), and
 * only while that control is still the one in the page.
 * @param {number} count the event's `detail`: 0 for the keyboard, 1 for a single click
 * @param {Element | null} control
 * @param {Element | null} first the control of the gesture's first click
 */
export function pressGoesThrough(count, control, first) {
  if (count <= 1) return true;
  if (isButton(control)) return false;
  return control !== null && control === first && control.isConnected;
}

/**
 * Whether a key's auto-repeat may act: only as typing into a text field.
 * @param {KeyboardEvent} event
 */
function repeatActs(event) {
  if (event.key !== 'Enter' && event.key !== ' ') return true;
  const target = event.target instanceof Element ? event.target : null;
  if (target?.closest('textarea')) return true;
  return event.key === ' ' && target?.matches(TYPED_INTO) === true;
}

/** @param {Event} event */
function refuse(event) {
  event.preventDefault();
  event.stopImmediatePropagation();
}

/**
 * Guards every press in the window, dialogs included: listens first, in the
 * capture phase of the window itself.
 * @param {Window} [view]
 * @returns {() => void} removes the guard
 */
export function guardPresses(view = window) {
  /** @type {Element | null} */
  let first = null;

  /** @param {MouseEvent} event */
  const onPress = (event) => {
    // A later press on anything but the gesture's first control takes no
    // focus: it stays (on a question's safe answer, say) where it was.
    if (event.detail > 1 && controlOf(event.target) !== first) refuse(event);
  };
  /** @param {MouseEvent} event */
  const onClick = (event) => {
    const control = controlOf(event.target);
    if (event.detail <= 1) {
      first = control;
      return;
    }
    if (!pressGoesThrough(event.detail, control, first)) refuse(event);
  };
  /** @param {KeyboardEvent} event */
  const onKey = (event) => {
    if (event.repeat && !repeatActs(event)) refuse(event);
  };

  view.addEventListener('mousedown', onPress, true);
  view.addEventListener('click', onClick, true);
  view.addEventListener('keydown', onKey, true);
  return () => {
    view.removeEventListener('mousedown', onPress, true);
    view.removeEventListener('click', onClick, true);
    view.removeEventListener('keydown', onKey, true);
  };
}
