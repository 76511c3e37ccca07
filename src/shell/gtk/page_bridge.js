// The page's side of the desktop shell. The shell injects this file at
// document start into the top frame of window "main" as a user script (the
// page's content security policy does not apply to user scripts), so it runs
// before any of the page's modules. It defines one frozen, non-writable
// object, window.__orvane_shell:
//
//   invoke(cmd, args = {}) -> Promise
//     Runs command `cmd` with the JSON argument object `args`. Resolves with
//     the command's JSON result. Rejects with the error TEXT, always a string
//     and never an Error object: one of the program's short codes
//     ("conflict", "invalid-data", ...) or one of the shell's own texts, such
//     as "Command logging_share_card not allowed by ACL" or
//     "argument `value` of `plugin:window|set_fullscreen`: ...".
//
//   addCallback(fn, once = false) -> number
//     Registers `fn` and returns its numeric id, which the page passes as
//     `handler` to "plugin:event|listen". For each emission of the event the
//     shell calls fn({event, id, payload}): the event's name, the listener id
//     that "plugin:event|listen" answered, and the event's JSON payload. With
//     `once` the callback is forgotten after its first call. Ids start at a
//     random number on every page load, so a delivery meant for an earlier
//     page never reaches a callback of this one.
//
//   removeCallback(id)
//     Forgets a callback, for example after "plugin:event|unlisten".
//
//   dispatch(id, event)
//     For the shell only: it delivers an event by evaluating
//     `window.__orvane_shell.dispatch(<id>, {event: <name as JSON>,
//     id: <listener id>, payload: <payload as JSON>})`. Unknown ids are
//     ignored; an exception in a callback is reported, not thrown back.
//
// The framework keys the page may use, with their arguments:
//   "plugin:event|listen"   {event, target: {kind: "Any"}, handler: <callback id>} -> listener id
//   "plugin:event|unlisten" {event, eventId: <listener id>}                        -> null
//   "plugin:window|is_fullscreen"  {label: "main"}                                 -> boolean
//   "plugin:window|set_fullscreen" {label: "main", value: <boolean>}               -> null
//   "plugin:notification|is_permission_granted" {}                                 -> boolean
//   "plugin:notification|request_permission"    {}                -> "granted" | "denied"
//
// Transport: window.webkit.messageHandlers.orvane.postMessage([cmd, argsJson])
// answers with the result as JSON text, which is parsed here; a rejection
// arrives as an Error whose message is the text.
(() => {
  'use strict';
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.orvane;
  if (!channel || window.__orvane_shell) return;
  const post = channel.postMessage.bind(channel);

  const callbacks = new Map();
  let nextId = 1 + (crypto.getRandomValues(new Uint32Array(1))[0] & 0x3fffffff);

  const errorText = (error) =>
    error !== null && typeof error === 'object' && typeof error.message === 'string'
      ? error.message
      : String(error);

  // The two settlements of every reply, made once: a command's round trip
  // then creates no functions, and a handler that throws settles the
  // promise at once, without adopting a second promise first.
  const parseReply = (reply) => {
    try {
      return JSON.parse(reply);
    } catch {
      throw 'failed';
    }
  };
  const rejectWithText = (error) => {
    throw errorText(error);
  };

  function invoke(cmd, args = {}) {
    let sent;
    try {
      const argsJson = JSON.stringify(args);
      if (typeof argsJson !== 'string') return Promise.reject('arguments are not JSON');
      sent = post([String(cmd), argsJson]);
    } catch (error) {
      return Promise.reject(errorText(error));
    }
    return Promise.resolve(sent).then(parseReply, rejectWithText);
  }

  function addCallback(fn, once = false) {
    if (typeof fn !== 'function') throw new TypeError('addCallback needs a function');
    const id = nextId++;
    callbacks.set(id, { fn, once: Boolean(once) });
    return id;
  }

  function removeCallback(id) {
    callbacks.delete(id);
  }

  function dispatch(id, event) {
    const entry = callbacks.get(id);
    if (!entry) return;
    if (entry.once) callbacks.delete(id);
    try {
      entry.fn(event);
    } catch (error) {
      // Keep the shell's evaluation clean; the page still sees the fault.
      queueMicrotask(() => {
        throw error;
      });
    }
  }

  Object.defineProperty(window, '__orvane_shell', {
    value: Object.freeze({ invoke, addCallback, removeCallback, dispatch }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
