// What the tracker benchmarks run inside the page, in Chromium
// (tracker_redraw.mjs) and in the real window (tracker_window.mjs): each
// function is sent as its source text, so it uses nothing from outside its
// own body but `window.__bench`, which `installHelpers` puts there. Every
// figure is taken up to a forced layout.

export const DIALOG = 'dialog.logging-dialog';

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

export function printRatio(name, page, baseline) {
  const ms = (value) => `${value.toFixed(1)} ms`;
  const ratio = baseline > 0 ? (page / baseline).toFixed(2) : 'inf';
  console.log(`tracker  ${name.padEnd(26)} page ${ms(page).padStart(10)}  baseline ${ms(baseline).padStart(10)}  ratio ${ratio}`);
}

// Helpers the measurements share, kept on window.__bench.
export function installHelpers() {
  const body = () => document.querySelector('dialog.logging-dialog .logging-body');
  const buttonNamed = (name) => [...body().querySelectorAll('button')].find((node) => node.textContent === name);
  const layout = () => document.body.offsetHeight;
  // The elements as plain descriptions: tag, class, own text, children.
  const describe = (node) => (node.nodeType === Node.TEXT_NODE
    ? { text: node.data }
    : {
      tag: node.localName,
      className: node.getAttribute('class'),
      open: node.localName === 'details' && node.open,
      children: [...node.childNodes].map(describe),
    });
  const build = (description) => {
    if (description.text !== undefined) return document.createTextNode(description.text);
    const node = document.createElement(description.tag);
    if (description.className !== null) node.className = description.className;
    if (description.open) node.open = true;
    for (const child of description.children) node.append(build(child));
    return node;
  };
  window.__bench = {
    body, buttonNamed, layout, describe, build,
    // Waits for the selector inside the body, resolving with the time since `start`.
    until: (selector, start) => new Promise((resolve) => {
      const done = () => {
        if (!body()?.querySelector(selector)) return false;
        layout();
        resolve(performance.now() - start);
        return true;
      };
      if (done()) return;
      const observer = new MutationObserver(() => { if (done()) observer.disconnect(); });
      observer.observe(document.body, { childList: true, subtree: true });
    }),
  };
}

// Types the passphrase as input events would and presses "Unlock logs". The
// time to the day list in place lands in `window.__bench.unlocked`; the caller
// polls for it with `unlockResult`, so no single WebDriver request waits for
// the whole unlock.
export function unlockOnce(secret) {
  const bench = window.__bench;
  const { body, buttonNamed, until } = bench;
  const field = [...body().querySelectorAll('label')].find((node) => node.firstChild?.textContent === 'Passphrase');
  const control = field.querySelector('input');
  control.value = secret;
  control.dispatchEvent(new Event('input', { bubbles: true }));
  // While a request is on its way the dialog's controls are disabled, and a click does nothing.
  if (buttonNamed('Unlock logs').disabled) throw new Error('"Unlock logs" is disabled');
  bench.unlocked = null;
  const start = performance.now();
  until('.daily-entry', start).then((ms) => { bench.unlocked = ms; });
  buttonNamed('Unlock logs').click();
}

// The unlock's time once the list is in place, else what the dialog says meanwhile.
export function unlockResult() {
  const { body, unlocked } = window.__bench;
  if (unlocked !== null) return { ms: unlocked };
  const status = body()?.querySelector(':scope > .message');
  return { status: status && !status.hidden ? status.textContent : '', errors: [...(body()?.querySelectorAll('.error') ?? [])].map((node) => node.textContent).filter(Boolean) };
}

export function lockNow() {
  window.__bench.buttonNamed('Lock tracker').click();
}

// "Add day", then the timed "Cancel": one redraw back to the day list.
export function redrawOnce() {
  const { buttonNamed, layout } = window.__bench;
  buttonNamed('Add day').click();
  layout();
  const start = performance.now();
  buttonNamed('Cancel').click();
  layout();
  return performance.now() - start;
}

// Opens the freshly drawn "Earlier records"; its `expected` records are written before the next task.
export async function earlierOnce(expected) {
  const { body, buttonNamed, layout } = window.__bench;
  buttonNamed('Add day').click();
  buttonNamed('Cancel').click();
  layout();
  const summary = [...body().querySelectorAll('details > summary')].find((node) => node.textContent === 'Earlier records');
  const start = performance.now();
  summary.click();
  await Promise.resolve();
  layout();
  const taken = performance.now() - start;
  const written = summary.parentElement.children.length - 2;
  if (written !== expected) throw new Error(`Earlier records holds ${written} records, not ${expected}`);
  return taken;
}

// The body as drawn, rebuilt from its descriptions into the same place.
export function baselineBodyOnce() {
  const { body, describe, build, layout } = window.__bench;
  const descriptions = [...body().childNodes].map(describe);
  const kept = [...body().childNodes];
  layout();
  const start = performance.now();
  body().replaceChildren(...descriptions.map(build));
  layout();
  const taken = performance.now() - start;
  body().replaceChildren(...kept);
  return taken;
}

// The open "Earlier records" content, rebuilt from its descriptions.
export function baselineEarlierOnce() {
  const { body, describe, build, layout } = window.__bench;
  const details = [...body().querySelectorAll('details')].find((node) => node.querySelector(':scope > summary').textContent === 'Earlier records');
  const records = [...details.children].slice(2);
  const descriptions = records.map(describe);
  for (const node of records) node.remove();
  layout();
  const start = performance.now();
  details.append(...descriptions.map(build));
  layout();
  return performance.now() - start;
}

export const elementCount = () => window.__bench.body().querySelectorAll('*').length;
