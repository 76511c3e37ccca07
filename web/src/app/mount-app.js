// The page's interface: the frame, one view at a time, the per-second and
// per-minute timers and every page-wide listener.
import { TimeZoneName } from '../schemas/index.js';
import { renderClockView } from '../clock/clock-view.js';
import { readableZone } from '../clock/time-format.js';
import { applyTheme } from '../theme.js';
import { createReminderNotice } from './reminder-notice.js';
import { buildShellFrame } from './shell-frame.js';
import * as appViews from './views.js';
import { createWallView } from './wall-view.js';
import { createZoneWatch } from './zone-watch.js';

const TICK_MS = 1000;
const PRUNE_MS = 60_000;

// A hidden page shows nothing and marks no alert (the back end's reminder
// thread shows those while the window is hidden, from the plan the heartbeat
// keeps current), so it does not tick; it catches up the moment it shows.
const pageHidden = () => document.visibilityState === 'hidden';
const MESSAGES = {
  online: 'Back online. Your settings remain on this device.',
  offline: 'You are offline. The clock keeps working on this device.',
  remindersUnavailable: 'Background reminders unavailable. Keep the clock open and check notification settings.',
};

/** @param {string} zone */
const zoneMessage = (zone) => `Your window now follows ${readableZone(zone)}. Recorded entries keep their original zone.`;

/**
 * The zone to record as the last known one. A name the page's own zone rule
 * refuses (an offset such as "+05:30", or "Etc/Unknown" from an empty TZ)
 * would make the back end refuse the document and so every later save; the
 * previous value is kept instead.
 * @template {string | null} P
 * @param {string} zone
 * @param {P} previous
 * @returns {string | P}
 */
function recordableZone(zone, previous) {
  return TimeZoneName.safeParse(zone).success ? zone : previous;
}

/**
 * Adds a listener and returns the function that removes it.
 * @param {EventTarget} target
 * @param {string} type
 * @param {(event: Event) => void} handler
 */
function listen(target, type, handler) {
  target.addEventListener(type, handler);
  return () => target.removeEventListener(type, handler);
}

/**
 * @param {HTMLElement} root
 * @param {import('../settings/store.js').SettingsStore} store
 * @param {import('../types.js').PlatformAdapter} adapter
 * @param {{now?: () => number, setInterval?: (handler: () => void, ms: number) => number,
 *   clearInterval?: (id: number) => void, zone?: () => string, views?: typeof appViews}} [options]
 *   for tests: the clock, the timers, the zone and the views
 * @returns {() => void} stops the timers and the page's own listeners
 */
export function mountApp(root, store, adapter, {
  now = Date.now,
  setInterval: startInterval = globalThis.setInterval.bind(globalThis),
  clearInterval: stopInterval = globalThis.clearInterval.bind(globalThis),
  zone: readZone = createZoneWatch({ now }),
  views = appViews,
} = {}) {
  let currentView = 'clock';
  let currentZone = readZone();
  let lastZone = store.preferences.lastKnownTimeZone ?? currentZone;
  let clockRefresh = () => {};
  // The store's notice last put into the status line, and its number: each
  // notice shows once, for the change that caused it, and is not brought back
  // over a later message by a rebuild.
  let shownNotice = 0;
  let shownNoticeText = '';
  // What the person typed into the current view but has not saved yet, kept
  // across rebuilds until they leave the view.
  /** @type {import('../types.js').Drafts} */
  const drafts = new Map();

  const frame = buildShellFrame({
    navigate: (view) => navigate(view),
    openTracker: () => adapter.logging?.open(),
    openPrivacy: () => views.openPrivacy(adapter),
    openAbout: () => views.openAbout(adapter),
  });
  root.replaceChildren(...frame.nodes);
  const notice = createReminderNotice(frame.notice);

  /** @param {string} text */
  function showMessage(text) {
    frame.status.textContent = text;
    frame.status.hidden = text === '';
  }
  // What the views' actions say belongs to that action: the next press or
  // change in the view ends it, before that one's handler runs and words its
  // own. The shell's own lines (zone, connection) and the store's notices stay.
  let lastOutcome = '';
  /** @param {string} text */
  function showOutcome(text) {
    lastOutcome = text;
    showMessage(text);
  }
  /** @param {Event} event */
  const endLastOutcome = (event) => {
    if (event.type === 'click' && !/** @type {Partial<Element>} */ (event.target).closest?.('button')) return;
    if (lastOutcome !== '' && frame.status.textContent === lastOutcome) showMessage('');
    lastOutcome = '';
  };
  frame.main.addEventListener('click', endLastOutcome, true);
  frame.main.addEventListener('change', endLastOutcome, true);
  const wall = createWallView(adapter, showOutcome);

  function editSchedule() {
    const current = store.preferences.schedule;
    views.openScheduleSetup(current, async (chosen) => {
      adapter.resetReminders();
      await store.update((preferences) => ({
        ...preferences,
        schedule: { ...chosen, enabled: preferences.schedule?.enabled ?? chosen.enabled },
        lastKnownTimeZone: recordableZone(currentZone, preferences.lastKnownTimeZone),
      }));
      /** @type {HTMLElement | null} */ (document.querySelector('[data-action="edit"]'))?.focus();
    }, () => views.openAbout(adapter), (/** @type {string} */ id) => adapter.openPublication(id));
  }

  function currentViewElement() {
    if (currentView === 'settings') return views.renderSettingsView({ store, adapter, showMessage: showOutcome, drafts });
    return renderClockView({
      store, adapter, now,
      zone: () => currentZone,
      editSchedule, showMessage: showOutcome, navigate, wall,
      setClockRefresh: (refresh) => { clockRefresh = refresh; },
    });
  }

  function renderView() {
    const focusedId = document.activeElement?.id ?? '';
    const openStates = [...frame.main.querySelectorAll('details')].map((details) => details.open);
    applyTheme(store.preferences.display.theme);
    for (const [name, node] of Object.entries(frame.navButtons)) {
      node.setAttribute('aria-current', name === currentView ? 'page' : 'false');
    }
    clockRefresh = () => {};
    frame.main.replaceChildren(currentViewElement());
    frame.main.querySelectorAll('details').forEach((details, index) => {
      if (index < openStates.length) details.open = openStates[index];
    });
    restoreFocus(focusedId);
    showStoreNotice();
  }

  /**
   * Puts the focus back on the control with the remembered id, or, when the
   * rebuild left that control out, on the one that took its place (it names
   * the id in `data-replaces`).
   * @param {string} id
   */
  function restoreFocus(id) {
    if (id === '') return;
    const successor = () => [.../** @type {NodeListOf<HTMLElement>} */ (frame.main.querySelectorAll('[data-replaces]'))]
      .find((node) => /** @type {string} */ (node.dataset.replaces).split(' ').includes(id));
    (document.getElementById(id) ?? successor())?.focus();
  }

  function showStoreNotice() {
    if (store.notices === shownNotice) return;
    shownNotice = store.notices;
    // A withdrawn notice leaves the line only if nothing else replaced it since.
    if (store.message !== '') showMessage(store.message);
    else if (frame.status.textContent === shownNoticeText) showMessage('');
    shownNoticeText = store.message;
  }

  /** @param {string} view */
  function navigate(view) {
    if (view !== currentView) drafts.clear();
    currentView = view;
    renderView();
    frame.main.focus({ preventScroll: true });
  }

  function tick() {
    currentZone = readZone();
    if (currentZone !== lastZone) {
      lastZone = currentZone;
      adapter.resetReminders();
      showMessage(zoneMessage(currentZone));
      // A zone the page cannot record leaves the document as it is: nothing to write.
      const zone = currentZone;
      if (recordableZone(zone, null) !== null) {
        store.update((preferences) => ({ ...preferences, lastKnownTimeZone: zone }));
      }
    }
    const at = now();
    adapter.tick(store.preferences, at, currentZone);
    clockRefresh();
    notice.expire(at);
  }

  /** @type {number | null} */
  let ticker = null;
  function startTicking() {
    if (ticker === null && !pageHidden()) ticker = startInterval(tick, TICK_MS);
  }
  function stopTicking() {
    if (ticker !== null) stopInterval(ticker);
    ticker = null;
  }

  const colourScheme = matchMedia('(prefers-color-scheme: dark)');
  const removers = [
    listen(store, 'change', () => {
      adapter.resetReminders();
      notice.hide();
      renderView();
    }),
    listen(document, 'visibilitychange', () => {
      adapter.resetReminders();
      if (pageHidden()) {
        stopTicking();
      } else if (ticker === null) {
        // Back on screen after a hidden stretch: the time, the zone and the
        // notice as they are now, and the ticks again from here.
        tick();
        startTicking();
      }
      clockRefresh();
      store.externalChange();
      store.prune();
    }),
    listen(colourScheme, 'change', () => applyTheme(store.preferences.display.theme)),
    listen(window, 'clock-reminder', (event) => notice.show(/** @type {CustomEvent} */ (event).detail)),
  ];

  // These stay for the page's whole life.
  window.addEventListener('enter-clock-view', () => {
    navigate('clock');
    wall.enter();
  });
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && wall.active()) wall.exit();
  });
  document.addEventListener('fullscreenchange', () => {
    if (!document.fullscreenElement) document.body.classList.remove('wall-view');
  });
  window.addEventListener('beforeunload', (event) => {
    if (store.saving !== 'saving' && store.saving !== 'failed') return;
    event.preventDefault();
    // Older engines ask for confirmation only when this is set.
    event.returnValue = '';
  });
  window.addEventListener('online', () => showMessage(MESSAGES.online));
  window.addEventListener('offline', () => showMessage(MESSAGES.offline));
  window.addEventListener('native-reminders-unavailable', () => showMessage(MESSAGES.remindersUnavailable));

  startTicking();
  const pruning = startInterval(() => store.prune(), PRUNE_MS);
  renderView();

  return function dispose() {
    stopTicking();
    stopInterval(pruning);
    for (const remove of removers) remove();
  };
}
