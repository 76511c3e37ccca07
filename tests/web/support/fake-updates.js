// The back end's `desktop_update` as the page tests need it: "status" and
// "cancel" answer at once, "check", "download" and "install" stay open until
// the test finishes them, and `emit` delivers "desktop-update-state" events.
// It keeps the status it answers, so a test sets a phase by emitting it.

export const IDLE = Object.freeze({
  phase: 'idle', currentVersion: '0.1.3', version: null, notes: null, token: null, downloaded: 0, total: null, error: null,
});

export class FakeUpdates {
  /** @param {import('./fake-desktop.js').FakeDesktop} desktop the bridge the page talks to */
  constructor(desktop, status = {}) {
    this.desktop = desktop;
    this.status = { ...IDLE, ...status };
    /** The open requests, oldest first: {request, finish(status), refuse(code)}. */
    this.open = [];
    const answer = desktop.answer.bind(desktop);
    desktop.answer = (command, args) => (command === 'desktop_update' ? this.answer(args.request) : answer(command, args));
  }

  /** Every request the page sent, in order. */
  requests() {
    return this.desktop.called('desktop_update').map((call) => call.args.request);
  }

  ops() {
    return this.requests().map((request) => request.op);
  }

  /** Becomes the status and is emitted, as the back end does on every change. */
  emit(changes) {
    this.status = { ...this.status, ...changes };
    this.desktop.emit('desktop-update-state', this.status);
  }

  answer(request) {
    if (request.op === 'status') return { ...this.status };
    if (request.op === 'cancel') {
      if (this.status.phase === 'installing') throw 'busy';
      this.emit(IDLE);
      for (const pending of this.open.splice(0)) pending.refuse('cancelled');
      return { ...this.status };
    }
    return new Promise((resolve, reject) => {
      this.open.push({
        request,
        finish: (changes = {}) => {
          this.open = this.open.filter((pending) => pending.request !== request);
          this.emit(changes);
          resolve({ ...this.status });
        },
        refuse: (code) => {
          this.open = this.open.filter((pending) => pending.request !== request);
          reject(code);
        },
      });
    });
  }

  /** The open request of this op. */
  pending(op) {
    const found = this.open.find((pending) => pending.request.op === op);
    if (!found) throw new Error(`no open "${op}" request`);
    return found;
  }
}
