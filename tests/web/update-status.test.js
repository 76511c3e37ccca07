// Reading the back end's update status: the record it writes is taken member
// by member, anything else is refused whole.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { readUpdateStatus } from '../../web/src/updates/update-status.js';

const IDLE = { phase: 'idle', currentVersion: '0.1.3', version: null, notes: null, token: null, downloaded: 0, total: null, error: null };
const READY = { ...IDLE, phase: 'ready', version: '0.2.0', notes: 'Notes', token: 'a'.repeat(36), downloaded: 1200, total: 1200 };

describe('readUpdateStatus', () => {
  test('takes every phase and the members as the back end writes them', () => {
    for (const phase of ['idle', 'checking', 'available', 'current', 'downloading', 'ready', 'installing', 'installed', 'error']) {
      assert.deepEqual(readUpdateStatus({ ...IDLE, phase }), { ...IDLE, phase });
    }
    assert.deepEqual(readUpdateStatus(READY), READY);
    assert.deepEqual(readUpdateStatus({ ...IDLE, phase: 'error', error: 'network' }).error, 'network');
  });

  test('keeps only the status\'s members', () => {
    assert.deepEqual(readUpdateStatus({ ...READY, extra: 1 }), READY);
  });

  // [case, value]
  const refused = [
    ['null', null],
    ['a text', 'idle'],
    ['an array', [IDLE]],
    ['an unknown phase', { ...IDLE, phase: 'paused' }],
    ['a phase from the prototype', { ...IDLE, phase: 'toString' }],
    ['no phase', (({ phase, ...rest }) => rest)(IDLE)],
    ['no error member', (({ error, ...rest }) => rest)(IDLE)],
    ['a version that is a number', { ...IDLE, currentVersion: 1 }],
    ['notes that are an object', { ...READY, notes: {} }],
    ['a token that is a number', { ...READY, token: 36 }],
    ['a negative byte count', { ...IDLE, downloaded: -1 }],
    ['a fractional byte count', { ...IDLE, downloaded: 1.5 }],
    ['a byte count as text', { ...IDLE, downloaded: '0' }],
    ['a count past the exact integers', { ...IDLE, downloaded: 2 ** 53 }],
    ['a total that is not a number', { ...READY, total: '1200' }],
    ['an error that is not a text', { ...IDLE, phase: 'error', error: 7 }],
    ['members inherited, not own', Object.create(IDLE)],
  ];
  for (const [name, value] of refused) {
    test(`refuses ${name}`, () => assert.equal(readUpdateStatus(value), null));
  }
});
