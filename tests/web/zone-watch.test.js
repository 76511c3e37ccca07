// The shell's look at the web view's zone each second: the costly full read
// only when the offsets change or ten seconds have passed, and never a zone
// other than the full read's for longer than that.
import assert from 'node:assert/strict';
import { afterEach, describe, test } from 'node:test';
import { createZoneWatch } from '../../web/src/app/zone-watch.js';

const START = Date.parse('2024-06-15T12:00:00Z');

describe('the zone watch', () => {
  test('reads the zone in full only when the offsets change, ten seconds pass or the clock goes back', () => {
    const web = { zone: 'Europe/Berlin', offsets: 'a', now: START, reads: 0 };
    const watch = createZoneWatch({
      read: () => { web.reads += 1; return web.zone; },
      offsets: () => web.offsets,
      now: () => web.now,
    });
    // [what happens, ms later, the zone the watch answers, full reads so far]
    const steps = [
      ['the first look', () => {}, 0, 'Europe/Berlin', 1],
      ['a second later, nothing changed', () => {}, 1000, 'Europe/Berlin', 1],
      ['another name, same offsets', () => { web.zone = 'Europe/Paris'; }, 1000, 'Europe/Berlin', 1],
      ['ten seconds after the last read', () => {}, 8000, 'Europe/Paris', 2],
      ['other offsets', () => { web.zone = 'America/New_York'; web.offsets = 'b'; }, 1000, 'America/New_York', 3],
      ['nothing changed', () => {}, 1000, 'America/New_York', 3],
      ['the clock went back', () => {}, -5000, 'America/New_York', 4],
    ];
    for (const [what, change, later, zone, reads] of steps) {
      change();
      web.now += later;
      assert.equal(watch(), zone, what);
      assert.equal(web.reads, reads, what);
    }
  });

  describe('with the engine\'s own zone', () => {
    const original = process.env.TZ;
    afterEach(() => {
      if (original === undefined) delete process.env.TZ;
      else process.env.TZ = original;
    });

    test('a zone with other offsets shows at once, one with the same offsets within ten seconds', () => {
      let now = START;
      const watch = createZoneWatch({ now: () => now });
      process.env.TZ = 'Europe/Berlin';
      assert.equal(watch(), 'Europe/Berlin');
      process.env.TZ = 'America/New_York';
      now += 1000;
      assert.equal(watch(), 'America/New_York', 'other offsets: at once');
      process.env.TZ = 'America/Toronto';
      now += 1000;
      const early = watch();
      now += 9000;
      assert.ok(['America/New_York', 'America/Toronto'].includes(early));
      assert.equal(watch(), 'America/Toronto', 'same offsets: within ten seconds');
    });
  });
});
