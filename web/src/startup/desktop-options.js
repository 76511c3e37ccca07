// The page's copy of the desktop options and the settings view's way to
// change them.
const ALL_OFF = Object.freeze({ background: false, notifications: false, autostart: false });

/** @typedef {import('../types.js').DesktopOptions} DesktopOptions */

/** @returns {DesktopOptions} */
export const desktopOptionsOff = () => ({ ...ALL_OFF });

/**
 * An answer of `desktop_options` the page can use, or null.
 * @param {unknown} answer
 * @returns {DesktopOptions | null}
 */
export function readOptions(answer) {
  if (answer === null || typeof answer !== 'object') return null;
  const keys = Object.keys(ALL_OFF);
  const members = /** @type {Record<string, unknown>} */ (answer);
  if (!keys.every((key) => typeof members[key] === 'boolean')) return null;
  return /** @type {DesktopOptions} */ (Object.fromEntries(keys.map((key) => [key, members[key]])));
}

/**
 * Whether desktop notifications may be shown, asking the user when nobody has
 * decided yet. The back end is asked while the page's own state is undecided.
 * @param {import('../types.js').Invoke} invoke
 * @param {typeof Notification | undefined} [notification] absent where the web view has none
 */
export async function notificationsPermitted(invoke, notification = globalThis.Notification) {
  let permitted;
  if (notification && notification.permission !== 'default') permitted = notification.permission === 'granted';
  else permitted = (await invoke('plugin:notification|is_permission_granted', {})) === true;
  if (permitted) return true;
  const answer = notification
    ? await notification.requestPermission()
    : await invoke('plugin:notification|request_permission', {});
  return answer === 'granted';
}
