// The wall view: the clock alone, in full screen, optionally dimmed. It is the
// body class `wall-view` plus the window's full-screen state; nothing reads the
// window's state back, the two change together through these actions.
import { returnFocus } from '../dom/index.js';

const FULL_SCREEN_FAILED = 'Clock view is on. Choose Exit clock view to return.';
// Its first control takes the focus on the way in, since the one that opened
// it is hidden or gone; on the way out, the opener gets it back, or, when a
// rebuilt view left it out, the clock's own way in.
const FIRST_CONTROL = '.exit-wall';
const FOCUS_FALLBACKS = ['#full-screen-clock', '#main'];

/**
 * @param {{fullScreen: () => Promise<unknown>, exitFullScreen: () => Promise<unknown>}} adapter
 * @param {(text: string) => void} showMessage
 */
export function createWallView(adapter, showMessage) {
  const body = () => document.body.classList;
  const toggleWindow = () => Promise.resolve()
    .then(() => adapter.fullScreen())
    .catch(() => showMessage(FULL_SCREEN_FAILED));
  /** @type {Element | null} */
  let opener = null;

  /** @param {Element | null} from */
  function show(from) {
    if (!body().contains('wall-view')) opener = from === document.body ? null : from;
    body().add('wall-view');
    /** @type {HTMLElement | null} */ (document.querySelector(FIRST_CONTROL))?.focus();
  }
  /** Out of the wall view; the window's full-screen state is the caller's. */
  function hide() {
    if (!body().contains('wall-view')) return;
    body().remove('wall-view');
    returnFocus(opener, FOCUS_FALLBACKS);
    opener = null;
  }

  return {
    /** "⛶ Full-screen clock". */
    toggle(from = document.activeElement) {
      if (body().contains('wall-view')) hide();
      else show(from);
      return toggleWindow();
    },
    /**
     * From the settings view: always into the wall view, the window's state toggled.
     * @param {Element | null} from the control that asked, gone once the clock is shown
     */
    enter(from) {
      show(from);
      return toggleWindow();
    },
    exit() {
      hide();
      Promise.resolve().then(() => adapter.exitFullScreen()).catch(() => {});
    },
    /** The window left full screen by itself. */
    left: hide,
    active: () => body().contains('wall-view'),
    /** Answers whether the clock is now dimmed. */
    toggleDim: () => body().toggle('clock-dim'),
    dimmed: () => body().contains('clock-dim'),
  };
}
