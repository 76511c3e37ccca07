// Waits for a value read from the page to become what a test wants: the
// focus moves a frame or two after the key press or answer that moved it.
import assert from 'node:assert/strict';

/**
 * Reads `read()` every 50 ms for up to 3 s; fails with the last value seen.
 * @param {() => Promise<string>} read
 * @param {string} wanted
 */
export async function settlesOn(read, wanted) {
  let seen = '';
  for (let waited = 0; waited < 3000; waited += 50) {
    seen = await read();
    if (seen === wanted) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.equal(seen, wanted);
}
