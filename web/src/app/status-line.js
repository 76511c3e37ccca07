// The shell's status line stays in view: it sits above the main area and
// sticks to the top of the window once the page scrolls past it, so a message
// is seen wherever the action was taken. Showing or hiding it changes the
// height above the page's content; the focused control is kept where it was
// on screen, and clear of the line.

/** The control the person acted on: the focused one in the page itself, not in a dialog. */
function focusedControl() {
  const active = document.activeElement;
  if (!active || active === document.body || active.closest('dialog')) return null;
  return active;
}

/**
 * @param {HTMLElement} node the status line (role "status")
 * @returns {(text: string) => void} shows a text; an empty text hides the line
 */
export function createStatusLine(node) {
  const root = document.documentElement;
  // Scrolling a control into view, by script or by the keyboard, leaves it
  // below the stuck line.
  const reserveRoom = () => {
    root.style.scrollPaddingTop = node.hidden ? '' : `${node.offsetHeight + 16}px`;
  };
  if (typeof ResizeObserver === 'function') new ResizeObserver(reserveRoom).observe(node);

  return function show(text) {
    const control = focusedControl();
    const before = control?.getBoundingClientRect();
    // A control the person scrolled away from is not brought back.
    const inSight = before !== undefined && before.bottom > 0 && before.top < window.innerHeight;
    // At the top of the page the line takes its place above the content, as
    // any new paragraph would; scrolled down, the content must not move.
    const anchored = inSight && window.scrollY > 0;
    node.textContent = text;
    node.hidden = text === '';
    reserveRoom();
    if (!inSight) return;
    // In sight means measured, so a control is there.
    if (anchored) {
      // Engines that anchor the scroll position themselves leave no shift.
      const shift = /** @type {Element} */ (control).getBoundingClientRect().top - before.top;
      if (shift !== 0) window.scrollBy(0, shift);
    }
    /** @type {Element} */ (control).scrollIntoView({ block: 'nearest' });
  };
}
