// The shell's status line: a band at the foot of the window, outside the
// page's scrolling part, so a message is seen wherever the action was taken
// and never lies over a control. It takes no room until the first message;
// after that, a message that ends leaves its room empty until the next one
// takes it, so ending a message moves nothing. No change to it comes while a
// pointer button is held in the page: it waits for the release and its click,
// so what was pressed is still there when it is released.
import { windowPresses } from '../dom/press-watch.js';

// The focus ring's outline and its offset: a control brought into view shows it.
const FOCUS_RING_PX = 8;

/**
 * The control the person acted on: the focused one in the page's scrolling
 * part, not in a dialog.
 * @param {HTMLElement} scroller
 */
function focusedControl(scroller) {
  const active = document.activeElement;
  if (!active || active === scroller || !scroller.contains(active) || active.closest('dialog')) return null;
  return active;
}

/**
 * The band's height changed: the page's visible part ends higher or lower,
 * and its content stays where it was. A focused control that was in sight but
 * now lies under the band's edge is scrolled back into view, by as little as
 * it takes; one the person scrolled away from is not brought back.
 * @param {HTMLElement} scroller
 * @param {Element} control
 * @param {DOMRect} before the control's place before the change
 * @param {DOMRect} sight the scroller's visible part before the change
 */
function keepInView(scroller, control, before, sight) {
  if (before.bottom <= sight.top || before.top >= sight.bottom) return;
  const after = control.getBoundingClientRect();
  const hidden = after.bottom + FOCUS_RING_PX - scroller.getBoundingClientRect().bottom;
  // Never so far that its top goes out of sight instead.
  if (hidden > 0) scroller.scrollTop += Math.min(hidden, Math.max(after.top - FOCUS_RING_PX - sight.top, 0));
}

/**
 * @param {HTMLElement} node the band (role "status"), hidden
 * @param {HTMLElement} scroller the page's scrolling part, above the band
 * @param {{whenFree: (run: () => void) => void}} [presses] when nothing is held down
 * @returns {{show: (text: string) => void, text: () => string}} `show` puts a
 *   text into the band, an empty one ends the message; `text` is the last one
 *   asked for, shown or still waiting for a release
 */
export function createStatusLine(node, scroller, presses = windowPresses()) {
  let wanted = '';

  function apply() {
    const control = focusedControl(scroller);
    const before = control?.getBoundingClientRect();
    const sight = scroller.getBoundingClientRect();
    if (wanted === '') {
      // The room stays for the next message; a band never shown stays hidden.
      if (!node.hidden) node.style.minHeight = `${node.offsetHeight}px`;
    } else {
      node.style.minHeight = '';
      node.hidden = false;
    }
    node.textContent = wanted;
    if (control && before) keepInView(scroller, control, before, sight);
  }

  return {
    show(text) {
      wanted = text;
      presses.whenFree(apply);
    },
    text: () => wanted,
  };
}
