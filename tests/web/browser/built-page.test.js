// The built page and the dialog helpers in a real engine (Debian's Chromium):
// start-up under the page's content security policy, the on-demand modules,
// live theme changes and real Escape key presses.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { useChromiumAndBuiltPage } from '../support/browser-and-page.js';
import { openPage, ORIGIN } from '../support/chromium-page.js';
import { pressEscapeAtRefusingDialog } from './escape-presses.js';

const sources = fileURLToPath(new URL('../../../web/src/', import.meta.url));
const shared = useChromiumAndBuiltPage();

const assetFile = (name, extension) => shared.built.files.find((file) => new RegExp(`^/assets/${name}-[\\w-]+\\.${extension}$`).test(file));
const linkedSheets = (page) => page.evaluate(() => [...document.querySelectorAll('link[rel="stylesheet"]')].map((link) => new URL(link.href).pathname));

const pageServingBuild = (options) => openPage(shared.browser, { '/src/': sources, '/': `${shared.built.dir}/` }, options);

async function openBuiltPage(options) {
  const opened = await pageServingBuild(options);
  await opened.page.goto(`${ORIGIN}/`);
  return opened;
}

describe('the built page', () => {
  test('starts without the desktop bridge and loads both on-demand modules with their sheets', async () => {
    const { page, context, record } = await openBuiltPage();
    const updatesSheet = assetFile('updates', 'css');
    await page.waitForFunction((href) => [...document.styleSheets].some((sheet) => sheet.href?.endsWith(href)), updatesSheet);

    assert.deepEqual((await linkedSheets(page)).sort(), [assetFile('index', 'css'), assetFile('logging', 'css'), updatesSheet].sort());
    assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), undefined, 'nothing mounted, so no theme chosen');
    assert.equal(await page.evaluate(() => document.getElementById('app').childNodes.length), 0);
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), 'rgb(247, 246, 242)');
    assert.deepEqual(record.errors, []);
    assert.deepEqual(await record.cspViolations(), []);
    assert.deepEqual(record.foreignRequests, []);
    await context.close();
  });

  test('a style sheet of an on-demand module that fails to load stops the start-up', async () => {
    const failing = assetFile('logging', 'css');
    const { page, context, record } = await pageServingBuild({ failing: [failing] });
    // The start-up loads the update module only after the tracker's; once
    // the tracker's failed load is reported, nothing more is coming.
    const stopped = page.waitForEvent('pageerror', { predicate: (error) => error.message.includes(failing) });
    await page.goto(`${ORIGIN}/`);
    await stopped;

    assert.ok(record.errors.some((message) => message.includes(failing)), `errors: ${record.errors}`);
    assert.ok(!(await linkedSheets(page)).includes(assetFile('updates', 'css')), 'the update module is never loaded');
    await context.close();
  });

  test('follows the system colour scheme live unless a theme is forced', async () => {
    const { page, context } = await openBuiltPage();
    await page.waitForFunction(() => document.readyState === 'complete');
    const background = () => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    const setTheme = (theme) => page.evaluate((value) => document.documentElement.setAttribute('data-theme', value), theme);
    const light = 'rgb(247, 246, 242)';
    const dark = 'rgb(19, 31, 40)';

    assert.equal(await background(), light);
    await page.emulateMedia({ colorScheme: 'dark' });
    assert.equal(await background(), dark);
    await setTheme('light');
    assert.equal(await background(), light);
    await page.emulateMedia({ colorScheme: 'light' });
    await setTheme('dark');
    assert.equal(await background(), dark);
    await page.evaluate(() => document.documentElement.removeAttribute('data-theme'));
    assert.equal(await background(), light);
    await context.close();
  });
});

describe('dialogs in a real engine', () => {
  async function pageWithDialogs() {
    const opened = await openPage(shared.browser, { '/src/': sources, '/': `${shared.built.dir}/` });
    await opened.page.goto(`${ORIGIN}/`);
    await opened.page.evaluate(async () => {
      window.dom = await import('/src/dom/index.js');
      const opener = window.dom.button('Open', () => {});
      opener.id = 'opener';
      document.getElementById('app').append(opener);
      opener.focus();
    });
    return opened;
  }

  test('Escape never gets past a refusing guard, not even after a click', async () => {
    const { page, context, record } = await pageWithDialogs();
    await page.evaluate(() => {
      window.allowClose = false;
      window.dom.createDialog('Installing', () => window.allowClose).show();
    });
    await pressEscapeAtRefusingDialog(page, 'dialog');
    assert.equal(await page.evaluate(() => document.querySelectorAll('dialog').length), 1);

    await page.evaluate(() => {
      window.allowClose = true;
    });
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('dialog'));
    assert.equal(await page.evaluate(() => document.activeElement.id), 'opener');
    assert.deepEqual(record.errors, []);
    await context.close();
  });

  test('confirmDialog answers false on Escape and true on its confirm button', async () => {
    const { page, context } = await pageWithDialogs();
    const ask = () => page.evaluate(() => {
      window.answer = window.dom.confirmDialog('Reset this clock?', 'Deletes your schedule.', 'Delete and reset');
    });

    await ask();
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Cancel');
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => window.answer), false);

    await ask();
    await page.getByRole('button', { name: 'Delete and reset' }).click();
    assert.equal(await page.evaluate(() => window.answer), true);
    assert.equal(await page.evaluate(() => document.querySelectorAll('dialog').length), 0);
    await context.close();
  });
});
