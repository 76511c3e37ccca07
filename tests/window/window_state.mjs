// The settings document survives the program: saved through the real bridge,
// the program ends, a new one starts on the same data folder and reads the
// same document and revision back. Run by harness.mjs.

import assert from 'node:assert/strict';

import { preferences } from '../web/fixtures/documents.js';
import { sleep } from './window_checks.mjs';

const APP_PAGE = 'clock://localhost/index.html';

const document = { schemaVersion: 1, preferences: preferences(), sessions: [] };

async function openPage(desktop) {
  const page = await desktop.session();
  await page.navigate(APP_PAGE);
  return page;
}

export async function run(desktop) {
  let saved;

  await desktop.step('a first run reads the empty state and saves a document', async () => {
    const page = await openPage(desktop);
    assert.deepEqual(await page.invoke('read_state'), {
      ok: true,
      value: { revision: 'empty', data: null },
    });
    const committed = await page.invoke('commit_state', { expected: 'empty', data: document });
    assert.equal(committed.ok, true, JSON.stringify(committed));
    saved = committed.value;
    assert.match(saved.revision, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    assert.deepEqual(saved.data, document);

    const stale = await page.invoke('commit_state', { expected: 'empty', data: document });
    assert.deepEqual(stale, { ok: false, type: 'string', error: 'conflict' });
    await page.close();
  });

  await desktop.step('the next run reads the same document and revision', async () => {
    assert.ok(saved, 'nothing was saved');
    // The driver ends the first program; wait until its instance lock is free.
    let page;
    for (let attempt = 0; attempt < 50 && !page; attempt += 1) {
      try {
        page = await openPage(desktop);
      } catch (error) {
        if (attempt === 49) throw error;
        await sleep(200);
      }
    }
    assert.deepEqual(await page.invoke('read_state'), { ok: true, value: saved });
  });
}
