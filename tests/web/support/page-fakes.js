// Stand-ins for what the shell and the views are handed: a settings store
// that keeps its changes in memory, a platform adapter that records its
// calls, a chime player, and a clock that tests move by hand.
import { defaultPreferences } from '../../../web/src/schemas/index.js';

/** A settings store with the members the shell and views use; `updates` counts writes. */
export class FakeStore extends EventTarget {
  constructor(preferences = defaultPreferences(), { saving = 'saved' } = {}) {
    super();
    this.preferences = structuredClone(preferences);
    this.saving = saving;
    this.message = '';
    this.notices = 0;
    this.updates = 0;
    this.calls = [];
  }

  async update(change) {
    this.updates += 1;
    this.preferences = change(structuredClone(this.preferences));
    this.dispatchEvent(new Event('change'));
    return true;
  }

  prune() {
    this.calls.push('prune');
  }

  async externalChange() {
    this.calls.push('externalChange');
  }
}

export function fakeAudio({ ready = false, enableResult = { ok: true } } = {}) {
  const audio = {
    ready,
    calls: [],
    async enable() {
      audio.calls.push(['enable']);
      if (enableResult.ok) audio.ready = true;
      return enableResult;
    },
    preview(tone, volume) {
      audio.calls.push(['preview', tone, volume]);
      return { ok: true };
    },
    stop() {
      audio.calls.push(['stop']);
    },
  };
  return audio;
}

/** An adapter whose calls land in `calls`; `fullScreen` fails when asked to. */
export function fakeAdapter({ audio = fakeAudio(), fullScreenFails = false } = {}) {
  const calls = [];
  return {
    calls,
    surface: 'desktop',
    audio,
    logging: { open: () => calls.push(['logging.open']) },
    resetReminders: () => calls.push(['resetReminders']),
    tick: (preferences, now, zone) => calls.push(['tick', now, zone]),
    fullScreen: async () => {
      calls.push(['fullScreen']);
      if (fullScreenFails) throw 'failed';
    },
    exitFullScreen: async () => calls.push(['exitFullScreen']),
    openPublication: async () => {},
    count: (name) => calls.filter((call) => call[0] === name).length,
  };
}

/** A clock with its own intervals; `advance` runs every interval that falls due, in time order. */
export class ManualClock {
  constructor(start) {
    this.time = start;
    this.timers = new Map();
    this.nextId = 1;
    this.now = () => this.time;
    this.setInterval = (callback, period) => {
      const id = this.nextId++;
      this.timers.set(id, { callback, period, due: this.time + period });
      return id;
    };
    this.clearInterval = (id) => this.timers.delete(id);
  }

  advance(ms) {
    const end = this.time + ms;
    for (;;) {
      const due = [...this.timers.values()].filter((timer) => timer.due <= end).sort((a, b) => a.due - b.due)[0];
      if (!due) break;
      this.time = due.due;
      due.due += due.period;
      due.callback();
    }
    this.time = end;
  }
}
