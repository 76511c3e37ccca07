// The wall view: the clock alone, in full screen, optionally dimmed. It is the
// body class `wall-view` plus the window's full-screen state; nothing reads the
// window's state back, the two change together through these actions.
const FULL_SCREEN_FAILED = 'Clock view is on. Choose Exit clock view to return.';

/**
 * @param {{fullScreen: () => Promise<unknown>, exitFullScreen: () => Promise<unknown>}} adapter
 * @param {(text: string) => void} showMessage
 */
export function createWallView(adapter, showMessage) {
  const body = () => document.body.classList;
  const toggleWindow = () => Promise.resolve()
    .then(() => adapter.fullScreen())
    .catch(() => showMessage(FULL_SCREEN_FAILED));
  return {
    /** "⛶ Full-screen clock". */
    toggle() {
      body().toggle('wall-view');
      return toggleWindow();
    },
    /** From the settings view: always into the wall view, the window's state toggled. */
    enter() {
      body().add('wall-view');
      return toggleWindow();
    },
    exit() {
      body().remove('wall-view');
      Promise.resolve().then(() => adapter.exitFullScreen()).catch(() => {});
    },
    active: () => body().contains('wall-view'),
    /** Answers whether the clock is now dimmed. */
    toggleDim: () => body().toggle('clock-dim'),
    dimmed: () => body().contains('clock-dim'),
  };
}
