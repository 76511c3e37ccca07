// The baseline's stand-in for the program's bridge, injected at document
// start by bare_webview --stub-bridge. It offers the page the same
// window.__orvane_shell object, but the native side behind it is a table of
// fixed replies (bare_webview.cpp) instead of the program's back end, so the
// page mounts its interface and nothing else runs. Events are never
// delivered; a listener simply never fires.
(() => {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const stub = handlers && handlers.orvane_stub;
  if (!stub || window.__orvane_shell) return;

  let nextCallback = 1;
  const reason = (error) => (error && typeof error.message === 'string' ? error.message : String(error));

  const shell = {
    invoke(cmd, args = {}) {
      return stub.postMessage([String(cmd), JSON.stringify(args)]).then(
        (reply) => JSON.parse(reply),
        (error) => Promise.reject(reason(error)),
      );
    },
    addCallback: () => nextCallback++,
    removeCallback: () => {},
    dispatch: () => {},
  };
  Object.defineProperty(window, '__orvane_shell', { value: Object.freeze(shell) });
})();
