// The page's copy of the desktop options and the settings view's way to
// change them.
const ALL_OFF = Object.freeze({ background: false, notifications: false, autostart: false });

export const desktopOptionsOff = () => ({ ...ALL_OFF });

/** An answer of `desktop_options` the page can use, or null. */
export function readOptions(answer) {
  if (answer === null || typeof answer !== 'object') return null;
  const keys = Object.keys(ALL_OFF);
  if (!keys.every((key) => typeof answer[key] === 'boolean')) return null;
  return Object.fromEntries(keys.map((key) => [key, answer[key]]));
}

/**
 * Whether desktop notifications may be shown, asking the user when nobody has
 * decided yet. The back end is asked while the page's own state is undecided.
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
