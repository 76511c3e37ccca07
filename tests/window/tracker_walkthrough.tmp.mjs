import path from 'node:path';
import { eventually, sleep } from './window_checks.mjs';
const APP = 'clock://localhost/index.html';
const PASS = 'correct horse battery staple';
const dir = '/tmp/shots13';
const clickText = (label) => `[...document.querySelectorAll('button')].find((n) => n.textContent === ${JSON.stringify(label)}).click();`;
export async function run(desktop) {
  const page = await desktop.session();
  await page.navigate(APP);
  await page.request('POST', '/window/rect', { x: 0, y: 0, width: 1100, height: 900 });
  await eventually('clock', () => page.execute("return Boolean(document.querySelector('.dial-wrap .dial'));"));
  const shot = async (name) => { await sleep(800); desktop.screenshot(path.join(dir, name + '.png')); console.log('# ' + name); };
  await desktop.step('open tracker', async () => {
    await page.execute(clickText('Fasting tracker'));
    await eventually('dialog', () => page.execute("return Boolean(document.querySelector('dialog[open]'));"), 20000);
    await sleep(1500);
    await shot('1-setup');
  });
  await desktop.step('enrol', async () => {
    await page.execute(`const ins = document.querySelectorAll('dialog[open] input[type=password]'); for (const i of ins) { i.value = ${JSON.stringify(PASS)}; i.dispatchEvent(new Event('input')); }
      document.querySelector('dialog[open] input[type=checkbox]').checked = true; ${clickText('Enable local logging')}`);
    await eventually('unlocked', () => page.execute(`return [...document.querySelectorAll('button')].some((n) => n.textContent === 'Add day');`), 60000);
    await shot('2-unlocked');
    await page.execute(clickText('Add day'));
    await shot('3-day-editor');
  });
  await desktop.step('lock, reload, unlock', async () => {
    await page.navigate(APP);
    await eventually('clock', () => page.execute("return Boolean(document.querySelector('.dial-wrap .dial'));"));
    await page.execute(clickText('Fasting tracker'));
    await eventually('locked screen', () => page.execute(`return document.querySelector('dialog[open] h3')?.textContent === 'Unlock your tracker';`), 20000);
    await shot('4-locked-after-reload');
    await page.execute(`const i = document.querySelector('dialog[open] input[type=password]'); i.value = 'a wrong passphrase here'; ${clickText('Unlock logs')}`);
    await sleep(3000);
    await shot('5-wrong-passphrase');
    await page.execute(`const i = document.querySelector('dialog[open] input[type=password]'); i.value = ${JSON.stringify(PASS)}; ${clickText('Unlock logs')}`);
    await eventually('unlocked', () => page.execute(`return [...document.querySelectorAll('button')].some((n) => n.textContent === 'Add day');`), 60000);
    await shot('6-unlocked-again');
  });
}
