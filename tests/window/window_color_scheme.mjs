// The desktop's dark-style switch reaches the real page: a Settings portal on
// the private session bus (dbusmock) states color-scheme at start and changes
// it live; with the theme "system" the page follows it through
// prefers-color-scheme, and without a stated preference GTK's own theme
// setting (here from the throw-away home's settings.ini) rules. Run by
// harness.mjs.

import fs from 'node:fs';
import path from 'node:path';

import { openAppPage, settlesTo, startSettingsPortal } from './window_checks.mjs';

const LIGHT = { dark: false, theme: 'system', bg: '#f7f6f2' };
const DARK = { dark: true, theme: 'system', bg: '#131f28' };

const PAGE_THEME = `
  const root = document.documentElement;
  return {
    dark: matchMedia('(prefers-color-scheme: dark)').matches,
    theme: root.dataset.theme ?? null,
    bg: getComputedStyle(root).getPropertyValue('--bg').trim(),
  };`;

const open = (desktop) => openAppPage(desktop, `return document.documentElement.dataset.theme === 'system';`);

const showsTheme = (page, expected, what) => settlesTo(what, () => page.execute(PAGE_THEME), expected);

// GTK's own preference, as the user's GTK configuration states it.
function gtkPrefersDark(desktop, dark) {
  const dir = path.join(desktop.env.XDG_CONFIG_HOME, 'gtk-3.0');
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, 'settings.ini'),
    `[Settings]\ngtk-application-prefer-dark-theme=${dark ? 'true' : 'false'}\n`);
}

const colorScheme = (portal, value) =>
  portal.change('org.freedesktop.appearance', 'color-scheme', `<uint32 ${value}>`);

export async function run(desktop) {
  await desktop.step('with the portal preferring dark at start, the page is dark, and follows live changes', async () => {
    const portal = await startSettingsPortal(desktop, { 'color-scheme': 1 });
    const page = await open(desktop);
    try {
      await showsTheme(page, DARK, 'dark at start');
      colorScheme(portal, 2);
      await showsTheme(page, LIGHT, 'light after "prefer light"');
      colorScheme(portal, 1);
      await showsTheme(page, DARK, 'dark again after "prefer dark"');
      colorScheme(portal, 0);
      await showsTheme(page, LIGHT, 'GTK\'s own light theme after "no preference"');
    } finally {
      await page.close();
      await portal.stop();
    }
  });

  await desktop.step('without a portal, GTK\'s own dark preference rules', async () => {
    gtkPrefersDark(desktop, true);
    const page = await open(desktop);
    try {
      await showsTheme(page, DARK, 'dark from GTK without a portal');
    } finally {
      await page.close();
    }
  });

  await desktop.step('"no preference" keeps GTK\'s own dark preference, and gives it back after a change', async () => {
    gtkPrefersDark(desktop, true);
    const portal = await startSettingsPortal(desktop, { 'color-scheme': 0 });
    const page = await open(desktop);
    try {
      await showsTheme(page, DARK, 'dark from GTK with "no preference"');
      colorScheme(portal, 2);
      await showsTheme(page, LIGHT, 'light after "prefer light"');
      colorScheme(portal, 0);
      await showsTheme(page, DARK, 'GTK\'s own dark theme back after "no preference"');
    } finally {
      await page.close();
      await portal.stop();
    }
  });

  await desktop.step('an older portal with only Read is read too', async () => {
    gtkPrefersDark(desktop, false);
    const portal = await startSettingsPortal(desktop, { 'color-scheme': 1, 'read-one': false });
    const page = await open(desktop);
    try {
      await showsTheme(page, DARK, 'dark from Read');
    } finally {
      await page.close();
      await portal.stop();
    }
  });
}
