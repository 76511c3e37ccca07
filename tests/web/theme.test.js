import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { afterEach, test } from 'node:test';
import { applyTheme } from '../../web/src/theme.js';
import { installDom } from './support/dom-env.js';

const themeSheet = await readFile(new URL('../../web/src/styles/theme.css', import.meta.url), 'utf8');
const LIGHT_BG = '#f7f6f2';
const DARK_BG = '#131f28';

let dom;
afterEach(() => dom?.uninstall());

function pageWithSheet(colorScheme, { themeColorMeta = false } = {}) {
  dom = installDom({ colorScheme });
  const style = document.createElement('style');
  style.textContent = themeSheet;
  document.head.append(style);
  if (themeColorMeta) {
    const meta = document.createElement('meta');
    meta.name = 'theme-color';
    meta.content = 'white';
    document.head.append(meta);
  }
  return document.documentElement;
}

const background = (root) => getComputedStyle(root).getPropertyValue('--bg').trim();

test('the theme follows the system preference unless it is forced', async () => {
  const cases = [
    { system: 'light', theme: null, bg: LIGHT_BG },
    { system: 'dark', theme: null, bg: DARK_BG },
    { system: 'light', theme: 'system', bg: LIGHT_BG },
    { system: 'dark', theme: 'system', bg: DARK_BG },
    { system: 'dark', theme: 'light', bg: LIGHT_BG },
    { system: 'light', theme: 'dark', bg: DARK_BG },
  ];
  for (const { system, theme, bg } of cases) {
    const root = pageWithSheet(system);
    if (theme) applyTheme(theme);
    assert.equal(root.getAttribute('data-theme'), theme, `${theme} on a ${system} system`);
    assert.equal(background(root), bg, `${theme} on a ${system} system`);
    await dom.uninstall();
    dom = null;
  }
});

test('applyTheme writes the page background into a theme-colour meta element', () => {
  pageWithSheet('light', { themeColorMeta: true });
  applyTheme('dark');
  assert.equal(document.querySelector('meta[name="theme-color"]').content, DARK_BG);
  applyTheme('system');
  assert.equal(document.querySelector('meta[name="theme-color"]').content, LIGHT_BG);
});
