// The tracker as a person uses it in the real program: set up a passphrase,
// record a day, sleep locks it, the program ends, the next run unlocks with
// the passphrase (a wrong one is refused) and the day is there. The clicks
// and the typing go through the page's own controls. Run by harness.mjs.

import assert from 'node:assert/strict';

import { eventually, sleep, startLogind } from './window_checks.mjs';

export const windowManager = true;

const APP_PAGE = 'clock://localhost/index.html';
const PASSPHRASE = 'a long enough passphrase for the tracker';
const MANAGER = '/org/freedesktop/login1';
// Key derivation is slow on a loaded machine.
const UNLOCK_MS = 120000;

const click = (label) => `
  const target = [...document.querySelectorAll('button')].find((node) => node.textContent === ${JSON.stringify(label)});
  if (!target) throw new Error('no button ' + ${JSON.stringify(label)});
  target.click();`;
const type = (selector, value) => `
  for (const node of document.querySelectorAll(${JSON.stringify(selector)})) {
    node.value = ${JSON.stringify(value)};
    node.dispatchEvent(new Event('input', { bubbles: true }));
    node.dispatchEvent(new Event('change', { bubbles: true }));
  }`;
const heading = "return document.querySelector('dialog[open] h3')?.textContent ?? null;";
const hasButton = (label) => `return [...document.querySelectorAll('button')].some((node) => node.textContent === ${JSON.stringify(label)});`;

async function openTracker(desktop) {
  let page;
  // A program ended by the driver frees its instance lock a moment later.
  for (let attempt = 0; attempt < 50 && !page; attempt += 1) {
    try {
      page = await desktop.session();
    } catch (error) {
      if (attempt === 49) throw error;
      await sleep(200);
    }
  }
  await page.navigate(APP_PAGE);
  await eventually('the clock showing', () => page.execute("return Boolean(document.querySelector('.dial-wrap .dial'));"));
  await page.execute(click('Fasting tracker'));
  await eventually('the tracker open', () => page.execute("return Boolean(document.querySelector('dialog[open]'));"));
  return page;
}

export async function run(desktop) {
  const { mock } = await startLogind(desktop, { auto: true });
  let page;

  await desktop.step('a passphrase set up and a day recorded through the tracker', async () => {
    page = await openTracker(desktop);
    await eventually('the set-up form', () => page.execute(hasButton('Enable local logging')));
    await page.execute(`${type('dialog[open] input[type=password]', PASSPHRASE)}
      document.querySelector('dialog[open] input[type=checkbox]').checked = true;
      ${click('Enable local logging')}`);
    await eventually('the tracker unlocked', () => page.execute(hasButton('Add day')), UNLOCK_MS);
    await page.execute(click('Add day'));
    await eventually('the day form', () => page.execute(hasButton('Save day')));
    await page.execute(`${type('dialog[open] input[type=number]', '71.4')}
      const followed = [...document.querySelectorAll('dialog[open] select')].find((node) => [...node.options].some((o) => o.value === 'yes'));
      followed.value = 'yes';
      followed.dispatchEvent(new Event('change', { bubbles: true }));
      ${click('Save day')}`);
    await eventually('the day in the list', () => page.execute(hasButton('Edit day')), UNLOCK_MS);
    const shown = await page.execute("return document.querySelector('dialog[open] .daily-entry')?.textContent ?? '';");
    assert.match(shown, /71\.4/);
  });

  await desktop.step("logind's PrepareForSleep(true) locks the tracker", async () => {
    const sent = mock(MANAGER, 'EmitSignal', 'org.freedesktop.login1.Manager', 'PrepareForSleep', 'b', '[<true>]');
    assert.equal(sent.status, 0, sent.stderr);
    await eventually('the unlock screen', async () => (await page.execute(heading)) === 'Unlock your tracker', 60000);
    assert.equal(await page.execute(hasButton('Edit day')), false, 'the records are still shown');
    await page.close();
  });

  await desktop.step('the next run refuses a wrong passphrase and shows the day after the right one', async () => {
    page = await openTracker(desktop);
    await eventually('the unlock screen', async () => (await page.execute(heading)) === 'Unlock your tracker', 60000);
    await page.execute(`${type('dialog[open] input[type=password]', 'not the passphrase at all')}${click('Unlock logs')}`);
    await eventually('the refusal', async () => /did not unlock/.test((await page.execute(
      "return document.querySelector('dialog[open]')?.textContent ?? '';")) ?? ''), UNLOCK_MS);
    assert.equal(await page.execute(hasButton('Edit day')), false);
    await page.execute(`${type('dialog[open] input[type=password]', PASSPHRASE)}${click('Unlock logs')}`);
    await eventually('the day in the list', () => page.execute(hasButton('Edit day')), UNLOCK_MS);
    const shown = await page.execute("return document.querySelector('dialog[open] .daily-entry')?.textContent ?? '';");
    assert.match(shown, /71\.4/);
    await page.close();
  });
}
