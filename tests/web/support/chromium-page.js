// Debian's Chromium, driven by playwright-core, showing files of this project
// under a made-up origin. Every request is answered from disk by route
// handlers; nothing reaches the network.
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';
import { chromium } from 'playwright-core';

export const ORIGIN = 'http://orvane.test';

// The program's policy, with the page's own origin in place of the
// program's schemes.
export const CONTENT_SECURITY_POLICY = [
  "default-src 'none'",
  "script-src 'self'",
  "style-src 'self'",
  "img-src 'self' blob:",
  "connect-src 'self'",
  "media-src 'self' blob:",
  "font-src 'self'",
  "base-uri 'none'",
  "form-action 'none'",
  "object-src 'none'",
  "frame-src 'none'",
].join('; ');

const CONTENT_TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.woff2': 'font/woff2' };

export async function launchChromium() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--no-first-run'],
  });
}

/**
 * Opens a page whose origin serves the given folders: each key is a path
 * prefix, each value the folder it maps to. A path listed in `failing`
 * answers 404. `contextOptions` go to the browser context as they are (a
 * time zone, a viewport).
 */
export async function openPage(browser, folders, { failing = [], colorScheme = 'light', contextOptions = {} } = {}) {
  const context = await browser.newContext({ colorScheme, locale: 'en-US', reducedMotion: 'reduce', ...contextOptions });
  const page = await context.newPage();
  const record = { errors: [], violations: [], foreignRequests: [] };
  page.on('pageerror', (error) => record.errors.push(error.message));
  await page.addInitScript(() => {
    document.addEventListener('securitypolicyviolation', (event) => {
      window.__violations ??= [];
      window.__violations.push(`${event.violatedDirective} ${event.blockedURI}`);
    });
  });
  await context.route('**/*', async (route) => {
    const url = new URL(route.request().url());
    if (url.origin !== ORIGIN) {
      record.foreignRequests.push(url.href);
      return route.abort();
    }
    const path = url.pathname === '/' ? '/index.html' : url.pathname;
    const prefix = Object.keys(folders).find((candidate) => path.startsWith(candidate));
    if (!prefix || failing.includes(path)) return route.fulfill({ status: 404, body: '' });
    const file = normalize(join(folders[prefix], path.slice(prefix.length)));
    if (!file.startsWith(normalize(folders[prefix]))) return route.fulfill({ status: 404, body: '' });
    try {
      return route.fulfill({
        status: 200,
        contentType: CONTENT_TYPES[extname(file)] ?? 'application/octet-stream',
        headers: { 'Content-Security-Policy': CONTENT_SECURITY_POLICY },
        body: await readFile(file),
      });
    } catch {
      return route.fulfill({ status: 404, body: '' });
    }
  });
  record.cspViolations = () => page.evaluate(() => window.__violations ?? []);
  return { page, context, record };
}
