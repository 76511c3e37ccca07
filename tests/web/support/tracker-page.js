// The tracker as the page builds it: the real module over the page bridge,
// with the fake back end (and its fake vault) behind it, in happy-dom.
// Tests act on the open dialog by labels, as a user would.
import { createDesktopLogging } from '../../../web/src/logging/desktop-logging.js';
import { installDom } from './dom-env.js';
import { FakeDesktop } from './fake-desktop.js';

export const PASSPHRASE = 'correct horse battery';
export const TODAY_ZONE = 'Europe/Berlin';

/** Lets every pending promise of the page and the fake back end settle. */
export async function settle() {
  for (let round = 0; round < 6; round += 1) await new Promise((resolve) => setImmediate(resolve));
}

/** An empty schema-3 document. */
export const emptyRecords = () => ({ schemaVersion: 3, dailySessions: [], fastingSessions: [], entries: [], dailyLogs: [] });

/**
 * @param {object} [setup]
 * @param {{secret: string, records: object} | null} [setup.log] the stored log
 * @param {() => number} [setup.now] the tracker's clock
 * @param {(desktop: FakeDesktop) => void} [setup.prepare] readies the back end before the tracker starts
 */
export async function openTracker({ log = null, now = Date.now, prepare = () => {} } = {}) {
  const dom = installDom();
  const desktop = new FakeDesktop({ log }).install(dom.window);
  prepare(desktop);
  const handle = await createDesktopLogging({ now });
  const { vault } = desktop;

  const dialog = () => document.querySelector('dialog.logging-dialog');
  const body = () => dialog()?.querySelector('.logging-body');
  const within = (scope, selector) => [...(scope ?? document).querySelectorAll(selector)];
  const labelled = (label) => within(body(), 'label.field').find((node) => node.querySelector('.field-label').textContent === label);

  const page = {
    dom, desktop, vault, handle,
    dialog, body,
    /** The status line's text; empty while hidden. */
    status: () => {
      const line = dialog()?.querySelector(':scope > .message');
      return !line || line.hidden ? '' : line.textContent;
    },
    /** The texts of the body's own headings and paragraphs outside the disclosures, in order. */
    screen: () => within(body(), ':scope > p:not(.message), :scope > h3').map((node) => node.textContent),
    buttons: (scope = body()) => within(scope, 'button').map((node) => node.textContent),
    button: (label, scope = body()) => within(scope, 'button').find((node) => node.textContent === label),
    summaries: () => within(body(), 'details > summary').map((node) => node.textContent),
    details: (summary) => within(body(), 'details').find((node) => node.querySelector(':scope > summary').textContent === summary),
    /** The control of the field with this label (the first one, or the one inside `scope`). */
    control: (label, scope) => {
      if (!scope) return labelled(label)?.querySelector('input, select');
      return within(scope, 'label.field').find((node) => node.querySelector('.field-label').textContent === label)?.querySelector('input, select');
    },
    /** The error paragraphs that say something. */
    errors: () => within(body(), '.error').map((node) => node.textContent).filter((text) => text !== ''),
    async open() {
      handle.open();
      await settle();
    },
    async press(label, scope) {
      const node = page.button(label, scope);
      if (!node) throw new Error(`no button "${label}" in ${page.buttons(scope)}`);
      node.click();
      await settle();
    },
    /** Types into the labelled fields (text, or a boolean for a checkbox) without sending anything. */
    fill(values, scope) {
      for (const [label, value] of Object.entries(values)) {
        const node = page.control(label, scope);
        if (!node) throw new Error(`no field "${label}"`);
        if (typeof value === 'boolean') node.checked = value;
        else node.value = value;
        node.dispatchEvent(new dom.window.Event('input', { bubbles: true }));
        node.dispatchEvent(new dom.window.Event('change', { bubbles: true }));
      }
    },
    /** Sends the form that holds the labelled field, as its submit button would. */
    async submit(label, scope) {
      const form = page.control(label, scope).closest('form');
      form.dispatchEvent(new dom.window.Event('submit', { bubbles: true, cancelable: true }));
      await settle();
    },
    async enroll(secret = PASSPHRASE) {
      page.fill({ Passphrase: secret, 'Repeat passphrase': secret, 'Enable encrypted local logging': true });
      await page.submit('Passphrase');
    },
    async unlock(secret = PASSPHRASE) {
      page.fill({ Passphrase: secret });
      await page.submit('Passphrase');
    },
    async close() {
      await dom.uninstall();
    },
  };
  return page;
}
