// Whether a pointer button is held down anywhere in the page. What would move
// the page under a held button waits for its release: a press and its release
// that land on different elements make no click, or make it on another
// control. The release's click is dispatched in the same task as the release,
// so work put off to a task of its own comes after both.

/**
 * @param {EventTarget} target where the pointer events arrive (the window)
 * @param {(run: () => void) => void} [later] runs a function in a task of its own
 * @returns {{whenFree: (run: () => void) => void}}
 *   `whenFree` runs the function at once when no button is held, otherwise
 *   once after the release; a function asked for again before then runs once
 */
export function createPressWatch(target, later = (run) => { setTimeout(run, 0); }) {
  /** @type {Set<number>} */
  const pressed = new Set();
  /** @type {Set<() => void>} */
  const waiting = new Set();

  const runWaiting = () => {
    // A new press between the release and this task holds them again.
    if (pressed.size > 0) return;
    const due = [...waiting];
    waiting.clear();
    for (const run of due) run();
  };
  /** @param {number} id */
  const release = (id) => {
    if (!pressed.delete(id) || pressed.size > 0 || waiting.size === 0) return;
    later(runWaiting);
  };
  // Capture listeners on the window: nothing in the page can stop them.
  const listen = (/** @type {string} */ type, /** @type {(event: PointerEvent) => void} */ handler) =>
    target.addEventListener(type, (event) => handler(/** @type {PointerEvent} */ (event)), true);
  listen('pointerdown', (event) => { pressed.add(event.pointerId); });
  listen('pointerup', (event) => release(event.pointerId));
  listen('pointercancel', (event) => release(event.pointerId));
  // A release the page never heard of (a drag that ended elsewhere): the
  // pointer moving with no button held says so.
  listen('pointermove', (event) => {
    if (event.buttons === 0) release(event.pointerId);
  });
  // A window that loses the focus under a held button may never see its release.
  target.addEventListener('blur', (event) => {
    if (event.target !== target) return;
    for (const id of [...pressed]) release(id);
  });

  return {
    whenFree(run) {
      if (pressed.size === 0) run();
      else waiting.add(run);
    },
  };
}

// The one watch of the window the page runs in, made at the first use, so
// every part of the page that waits for a release waits for the same one.
/** @type {{view: Window, watch: ReturnType<typeof createPressWatch>} | null} */
let shared = null;

/** The press watch of the current window. */
export function windowPresses() {
  if (shared?.view !== window) shared = { view: window, watch: createPressWatch(window) };
  return shared.watch;
}

/**
 * Wraps a change of what the page shows so that, while a pointer is held
 * down, it waits for the release (and its click): nothing moves between a
 * press and its release. Calls that come while it waits make one change.
 * @param {() => void} change
 * @returns {() => void}
 */
export function afterRelease(change) {
  // Watching from the wrapping on: a press that starts before the first call is seen.
  windowPresses();
  return () => windowPresses().whenFree(change);
}
