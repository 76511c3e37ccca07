// The settings view as the user meets it: the real start-up, settings store,
// platform adapter and shell, on the fake back end behind the page bridge,
// with a chime player that records what it is asked to play. The view is
// rebuilt by the shell on every store change, so tests look elements up
// again after each action.
import { mountApp } from '../../../web/src/app/mount-app.js';
import * as appViews from '../../../web/src/app/views.js';
import { startPage } from '../../../web/src/startup/start-page.js';
import { document as storedDocument } from '../fixtures/documents.js';
import { installDom } from './dom-env.js';
import { FakeDesktop } from './fake-desktop.js';
import { ManualClock, fakeAudio } from './page-fakes.js';

const onDemand = {
  logging: () => import('../../../web/src/logging/desktop-logging.js'),
  updates: () => import('../../../web/src/updates/desktop-updater.js'),
};

const ALL_OFF = { background: false, notifications: false, autostart: false };

/** Lets every pending promise of the page and the fake back end settle. */
export async function settle() {
  for (let round = 0; round < 3; round += 1) await new Promise((resolve) => setImmediate(resolve));
}

/**
 * @param {object} [setup]
 * @param {object | null} [setup.stored] the stored settings document, none when null
 * @param {object} [setup.options] the desktop options the back end holds
 * @param {object} [setup.audio] the chime player (`fakeAudio`)
 * @param {object | null} [setup.tracker] the tracker handle; the page's own when undefined
 * @param {object | null} [setup.updates] the updater handle; the page's own when undefined
 * @param {Record<string, (args: object) => unknown>} [setup.answers] answers of the file
 *   commands ("save_backup", "read_backup"); `desktop.refuse` makes them reject
 * @param {(desktop: FakeDesktop) => void} [setup.prepare] readies the back end before the page starts
 * @param {{value: string}} [setup.zone] the web view's zone; tests change `value`
 */
export async function openSettings({
  stored = storedDocument(), options = ALL_OFF, audio = fakeAudio(), tracker, updates, answers = {}, prepare = () => {},
  zone = { value: 'Europe/Berlin' },
} = {}) {
  const dom = installDom();
  const root = document.createElement('div');
  root.id = 'app';
  document.body.append(root);
  const desktop = new FakeDesktop({ options: { ...options } }).install(dom.window);
  if (stored) desktop.state.store(stored);
  prepare(desktop);
  const answer = desktop.answer.bind(desktop);
  desktop.answer = (command, args) => (command in answers ? answers[command](args) : answer(command, args));

  const clock = new ManualClock(Date.now());
  const views = appViews;
  const started = await startPage({
    loadModule: (name) => onDemand[name](),
    createAudioContext: () => { throw new Error('no audio in tests'); },
    mount: (mountRoot, store, adapter) => {
      adapter.audio = audio;
      if (tracker !== undefined) adapter.logging = tracker;
      if (updates !== undefined) adapter.desktop.updates = updates;
      return mountApp(mountRoot, store, adapter, {
        now: clock.now, setInterval: clock.setInterval, clearInterval: clock.clearInterval,
        zone: () => zone.value, views,
      });
    },
  });
  const { store, adapter } = started;
  [...document.querySelectorAll('.nav-button')].find((node) => node.textContent === 'Settings').click();

  const buttons = (scope = document) => [...scope.querySelectorAll('button')];
  const page = {
    dom, desktop, store, adapter, audio, clock, zone,
    view: () => document.querySelector('main .settings-view'),
    /** The button with this label, in the view or an open dialog; undefined when absent. */
    button: (label) => buttons().find((node) => node.textContent === label),
    async press(label) {
      const node = page.button(label);
      if (!node) throw new Error(`no button "${label}"`);
      node.click();
      await settle();
    },
    /** What the shell's status line shows; empty while it is hidden. */
    status: () => {
      const line = document.querySelector('.message');
      return line.hidden ? '' : line.textContent;
    },
    dialog: () => document.querySelector('dialog[open]'),
    /** Sets a control's value and sends the event its handler listens to. */
    async change(selector, value, type = 'change') {
      const node = document.querySelector(selector);
      if (typeof value === 'boolean') node.checked = value;
      else node.value = value;
      node.dispatchEvent(new dom.window.Event(type, { bubbles: true }));
      await settle();
    },
    /** The preferences the back end holds now. */
    storedPreferences: () => desktop.state.row?.data?.preferences ?? null,
    commits: () => desktop.called('commit_state').length,
    async close() {
      started.dispose();
      await dom.uninstall();
    },
  };
  return page;
}
