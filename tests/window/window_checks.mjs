// Small helpers of the real-window tests that start the program directly.

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `probe` (which may throw to give up) until it gives a truthy value,
// and returns that value.
export async function eventually(what, probe, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs;
  let last;
  while (Date.now() < deadline) {
    last = await probe();
    if (last) return last;
    await sleep(100);
  }
  throw new Error(`${what} did not happen within ${timeoutMs} ms (last: ${JSON.stringify(last)})`);
}

// Windows of the program that the window manager shows; a hidden window is
// not among them. -1 when the window manager cannot be asked.
export function windowCount(desktop) {
  const listed = desktop.x('wmctrl', ['-l']);
  if (listed.status !== 0) return -1;
  return listed.stdout.split('\n').filter((line) => / Orvane$/.test(line)).length;
}

// Starts the program directly and waits for its window; `ended` holds the
// exit once the program has ended.
export async function startPrimary(desktop, env = {}) {
  const primary = desktop.start([], { env });
  primary.ended = null;
  primary.exited.then((result) => (primary.ended = result));
  await eventually('the window appearing', () => {
    if (primary.ended) throw new Error(`the program ended: ${JSON.stringify(primary.ended)}`);
    return windowCount(desktop) === 1;
  });
  return primary;
}
