// A fresh happy-dom window installed as the page's globals, for tests of page
// modules that use `document`, `window` and friends.
//
//   const dom = installDom();            // before each test
//   ...
//   await dom.uninstall();               // after each test
//
// Only names that Node does not define itself become globals, so Node's own
// Event, EventTarget and timers stay untouched; use `dom.window.Event` (and
// the like) to build events for the page's elements.
import { Window } from 'happy-dom';

// Build settings that the page build defines as constants, here globals from
// the same settings in the environment (tests/web/CMakeLists.txt sets them).
// One that is missing stays undefined: the page module that reads it then
// fails with its name rather than with a value made up here.
const BUILD_SETTINGS = {
  __ORVANE_UPDATE_ENDPOINT__: 'ORVANE_UPDATE_ENDPOINT',
  __ORVANE_UPDATE_HOSTED_BY__: 'ORVANE_UPDATE_HOSTED_BY',
  __ORVANE_DOI_RESOLVER__: 'ORVANE_DOI_RESOLVER',
};
for (const [name, variable] of Object.entries(BUILD_SETTINGS)) {
  if (process.env[variable] !== undefined) globalThis[name] = process.env[variable];
}

const PAGE_GLOBALS = [
  'window',
  'document',
  'Node',
  'Element',
  'HTMLElement',
  'HTMLDialogElement',
  'SVGElement',
  'MutationObserver',
  'getComputedStyle',
  'matchMedia',
  'requestAnimationFrame',
  'cancelAnimationFrame',
];

/**
 * @param {object} [options]
 * @param {'light' | 'dark'} [options.colorScheme] what the system prefers
 * @param {string} [options.url] the page's address
 * @param {string[]} [options.globals] further window members to install
 * @returns {{window: Window, document: Document, uninstall: () => Promise<void>}}
 */
export function installDom({ colorScheme = 'light', url = 'http://orvane.test/', globals = [] } = {}) {
  const window = new Window({ url, settings: { device: { prefersColorScheme: colorScheme } } });
  const saved = new Map();
  for (const name of [...PAGE_GLOBALS, ...globals]) {
    saved.set(name, Object.getOwnPropertyDescriptor(globalThis, name));
    const value = window[name];
    Object.defineProperty(globalThis, name, {
      configurable: true,
      writable: true,
      value: typeof value === 'function' && !/^[A-Z]/.test(name) ? value.bind(window) : value,
    });
  }

  return {
    window,
    document: window.document,
    async uninstall() {
      for (const [name, descriptor] of saved) {
        if (descriptor) Object.defineProperty(globalThis, name, descriptor);
        else delete globalThis[name];
      }
      await window.happyDOM.close();
    },
  };
}
