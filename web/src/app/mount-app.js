// The page's interface: the frame, one view at a time, the per-second and
// per-minute timers and every page-wide listener.
import { TimeZoneName } from '../schemas/index.js';
import { renderClockView } from '../clock/clock-view.js';
import { readableZone } from '../clock/time-format.js';
import { applyTheme } from '../theme.js';
import { guardPresses } from '../dom/press-guard.js';
import { createReminderNotice } from './reminder-notice.js';
import { buildShellFrame } from './shell-frame.js';
import { createStatusLine } from './status-line.js';
import * as appViews from './views.js';
import { createWallView } from './wall-view.js';
import { createZoneWatch } from './zone-watch.js';

/**
 * @typedef {import('../settings/store.js').SettingsStore} SettingsStore
 * @typedef {import('../types.js').PlatformAdapter} PlatformAdapter
 * @typedef {ReturnType<typeof buildShellFrame>} ShellFrame
 * @typedef {ReturnType<typeof createReminderNotice>} ReminderNotice
 * @typedef {ReturnType<typeof createWallView>} WallView
 * @typedef {ReturnType<typeof secondTicker>} SecondTicker
 * @typedef {ReturnType<typeof createStatusLine>} StatusLine
 * @typedef {typeof appViews} AppViews the views besides the clock
 */

/**
 * What the page shows now, shared by the pieces below.
 * @typedef {object} PageState
 * @property {string} view the view's name, "clock" or "settings"
 * @property {string} zone the zone the page last read
 * @property {() => void} clockRefresh redraws the clock view, while it shows
 * @property {import('../types.js').Drafts} drafts
 */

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
  // What the page shows now. `drafts` holds what the person typed into the
  // current view but has not saved yet, kept across rebuilds until they leave it.
  /** @type {PageState} */
  const page = { view: 'clock', zone: readZone(), clockRefresh: () => {}, drafts: new Map() };

  const frame = buildShellFrame({
    navigate: (view) => navigate(view),
    openTracker: () => adapter.logging?.open(),
    openPrivacy: () => views.openPrivacy(adapter),
    openAbout: () => views.openAbout(adapter),
  });
  root.classList.add('app-frame');
  root.replaceChildren(...frame.nodes);
  const unguardPresses = guardPresses();
  const notice = createReminderNotice(frame.notice);
  const statusLine = createStatusLine(frame.status, frame.scroller);
  const showMessage = statusLine.show;
  const showOutcome = outcomeMessages(frame, statusLine);
  const wall = createWallView(adapter, showOutcome);

  const renderView = viewRenderer(frame, store, statusLine, () => {
    // The view being replaced stops being redrawn; the clock view sets its own.
    page.clockRefresh = () => {};
    return viewElement({
      page, store, adapter, now, views, wall, showOutcome, navigate,
      editSchedule: () => editSchedule(store, adapter, views, page),
    });
  });

  /** @param {string} view */
  function navigate(view) {
    if (view !== page.view) page.drafts.clear();
    page.view = view;
    renderView(page.view);
    frame.main.focus({ preventScroll: true });
  }

  const ticker = secondTicker({
    page, store, adapter, now, readZone, notice, showMessage, startInterval, stopInterval,
  });
  const removers = pageListeners({ page, store, adapter, notice, ticker, renderView });
  listenForPageLife({ store, wall, navigate, showMessage });

  ticker.start();
  const pruning = startInterval(() => store.prune(), PRUNE_MS);
  renderView(page.view);

  return function dispose() {
    ticker.stop();
    stopInterval(pruning);
    for (const remove of removers) remove();
    unguardPresses();
  };
}

/**
 * What the views' actions say belongs to that action: the next press or
 * change in the view ends it, before that one's handler runs and words its
 * own. The shell's own lines (zone, connection) and the store's notices stay.
 * @param {ShellFrame} frame
 * @param {StatusLine} line
 * @returns {(text: string) => void} shows an action's outcome
 */
function outcomeMessages(frame, line) {
  let lastOutcome = '';
  /** @param {Event} event */
  const endLastOutcome = (event) => {
    if (event.type === 'click' && !/** @type {Partial<Element>} */ (event.target).closest?.('button')) return;
    if (lastOutcome !== '' && line.text() === lastOutcome) line.show('');
    lastOutcome = '';
  };
  frame.main.addEventListener('click', endLastOutcome, true);
  frame.main.addEventListener('change', endLastOutcome, true);
  return (text) => {
    lastOutcome = text;
    line.show(text);
  };
}

/**
 * @param {SettingsStore} store
 * @param {PlatformAdapter} adapter
 * @param {AppViews} views
 * @param {PageState} page
 */
function editSchedule(store, adapter, views, page) {
  views.openScheduleSetup({
    schedule: store.preferences.schedule,
    apply: async (chosen) => {
      adapter.resetReminders();
      await store.update((preferences) => ({
        ...preferences,
        schedule: { ...chosen, enabled: preferences.schedule?.enabled ?? chosen.enabled },
        lastKnownTimeZone: recordableZone(page.zone, preferences.lastKnownTimeZone),
      }));
      /** @type {HTMLElement | null} */ (document.querySelector('[data-action="edit"]'))?.focus();
    },
    safety: () => views.openAbout(adapter),
    open: (id) => adapter.openPublication(id),
  });
}

/**
 * @param {{page: PageState, store: SettingsStore, adapter: PlatformAdapter, now: () => number,
 *   views: AppViews, wall: WallView, showOutcome: (text: string) => void,
 *   navigate: (view: string) => void, editSchedule: () => void}} parts
 */
function viewElement({ page, store, adapter, now, views, wall, showOutcome, navigate, editSchedule }) {
  if (page.view === 'settings') {
    return views.renderSettingsView({ store, adapter, showMessage: showOutcome, drafts: page.drafts });
  }
  return renderClockView({
    store, adapter, now,
    zone: () => page.zone,
    editSchedule, showMessage: showOutcome, navigate, wall,
    setClockRefresh: (refresh) => { page.clockRefresh = refresh; },
  });
}

/**
 * Rebuilds the current view in place, keeping the open details, the focus
 * and the store's notice.
 * @param {ShellFrame} frame
 * @param {SettingsStore} store
 * @param {StatusLine} line
 * @param {() => HTMLElement} buildView
 * @returns {(view: string) => void}
 */
function viewRenderer(frame, store, line, buildView) {
  // The store's notice last put into the status line, and its number: each
  // notice shows once, for the change that caused it, and is not brought back
  // over a later message by a rebuild.
  let shownNotice = 0;
  let shownNoticeText = '';

  function showStoreNotice() {
    if (store.notices === shownNotice) return;
    shownNotice = store.notices;
    // A withdrawn notice leaves the line only if nothing else replaced it since.
    if (store.message !== '') line.show(store.message);
    else if (line.text() === shownNoticeText) line.show('');
    shownNoticeText = store.message;
  }

  return function renderView(view) {
    const focusedId = document.activeElement?.id ?? '';
    const openStates = [...frame.main.querySelectorAll('details')].map((details) => details.open);
    applyTheme(store.preferences.display.theme);
    for (const [name, node] of Object.entries(frame.navButtons)) {
      node.setAttribute('aria-current', name === view ? 'page' : 'false');
    }
    frame.main.replaceChildren(buildView());
    frame.main.querySelectorAll('details').forEach((details, index) => {
      if (index < openStates.length) details.open = openStates[index];
    });
    restoreFocus(frame, focusedId);
    showStoreNotice();
  };
}

/**
 * Puts the focus back on the control with the remembered id, or, when the
 * rebuild left that control out, on the one that took its place (it names
 * the id in `data-replaces`).
 * @param {ShellFrame} frame
 * @param {string} id
 */
function restoreFocus(frame, id) {
  if (id === '') return;
  const successor = () => [.../** @type {NodeListOf<HTMLElement>} */ (frame.main.querySelectorAll('[data-replaces]'))]
    .find((node) => /** @type {string} */ (node.dataset.replaces).split(' ').includes(id));
  (document.getElementById(id) ?? successor())?.focus();
}

/**
 * The one-second tick: the time-zone check, the reminder planning, the
 * clock's redraw and the notice's expiry; it runs only while the page shows.
 * @param {{page: PageState, store: SettingsStore, adapter: PlatformAdapter, now: () => number,
 *   readZone: () => string, notice: ReminderNotice, showMessage: (text: string) => void,
 *   startInterval: (handler: () => void, ms: number) => number, stopInterval: (id: number) => void}} parts
 */
function secondTicker({ page, store, adapter, now, readZone, notice, showMessage, startInterval, stopInterval }) {
  let lastZone = store.preferences.lastKnownTimeZone ?? page.zone;
  /** @type {number | null} */
  let timer = null;

  function tick() {
    page.zone = readZone();
    if (page.zone !== lastZone) {
      lastZone = page.zone;
      adapter.resetReminders();
      showMessage(zoneMessage(page.zone));
      // A zone the page cannot record leaves the document as it is: nothing to write.
      const zone = page.zone;
      if (recordableZone(zone, null) !== null) {
        store.update((preferences) => ({ ...preferences, lastKnownTimeZone: zone }));
      }
    }
    const at = now();
    adapter.tick(store.preferences, at, page.zone);
    page.clockRefresh();
    notice.expire(at);
  }

  return {
    tick,
    running: () => timer !== null,
    start() {
      if (timer === null && !pageHidden()) timer = startInterval(tick, TICK_MS);
    },
    stop() {
      if (timer !== null) stopInterval(timer);
      timer = null;
    },
  };
}

/**
 * The listeners that `dispose` removes; each answers its remover.
 * @param {{page: PageState, store: SettingsStore, adapter: PlatformAdapter, notice: ReminderNotice,
 *   ticker: SecondTicker, renderView: (view: string) => void}} parts
 */
function pageListeners({ page, store, adapter, notice, ticker, renderView }) {
  const colourScheme = matchMedia('(prefers-color-scheme: dark)');
  return [
    listen(store, 'change', () => {
      adapter.resetReminders();
      notice.hide();
      renderView(page.view);
    }),
    listen(document, 'visibilitychange', () => {
      adapter.resetReminders();
      if (pageHidden()) {
        ticker.stop();
      } else if (!ticker.running()) {
        // Back on screen after a hidden stretch: the time, the zone and the
        // notice as they are now, and the ticks again from here.
        ticker.tick();
        ticker.start();
      }
      page.clockRefresh();
      store.externalChange();
      store.prune();
    }),
    listen(colourScheme, 'change', () => applyTheme(store.preferences.display.theme)),
    listen(window, 'clock-reminder', (event) => notice.show(/** @type {CustomEvent} */ (event).detail)),
  ];
}

/**
 * These stay for the page's whole life.
 * @param {{store: SettingsStore, wall: WallView, navigate: (view: string) => void,
 *   showMessage: (text: string) => void}} parts
 */
function listenForPageLife({ store, wall, navigate, showMessage }) {
  window.addEventListener('enter-clock-view', () => {
    // The settings view's button, before the clock view replaces it.
    const opener = document.activeElement;
    navigate('clock');
    wall.enter(opener);
  });
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && wall.active()) wall.exit();
  });
  document.addEventListener('fullscreenchange', () => {
    if (!document.fullscreenElement) wall.left();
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
}
