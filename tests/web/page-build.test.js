import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { Window } from 'happy-dom';
import { builtPage } from './support/built-page.js';

let page;
let parser;
let html;
before(async () => {
  page = await builtPage();
  // Parsed only: nothing the document names is fetched or run.
  parser = new Window({
    url: 'http://orvane.test/',
    settings: { disableJavaScriptFileLoading: true, disableCSSFileLoading: true, disableJavaScriptEvaluation: true },
  });
  html = new parser.DOMParser().parseFromString(await page.read('/index.html'), 'text/html');
});
after(async () => {
  await parser?.happyDOM.close();
  await page?.remove();
});

const assetOf = (name, extension) => new RegExp(`^/assets/${name}-[\\w-]{8}\\.${extension}$`);
const onlyFile = (pattern) => {
  const matching = page.files.filter((file) => pattern.test(file));
  assert.equal(matching.length, 1, `one file like ${pattern}: ${matching}`);
  return matching[0];
};

test('the build holds the document, five modules, three style sheets and the symbol font', () => {
  const expected = [
    /^\/index\.html$/,
    ...['index', 'device-time', 'dom', 'logging', 'updates'].map((name) => assetOf(name, 'js')),
    ...['index', 'logging', 'updates'].map((name) => assetOf(name, 'css')),
    assetOf('noto-sans-symbols-26f6', 'woff2'),
  ];
  assert.equal(page.files.length, expected.length, `files: ${page.files.join(', ')}`);
  for (const pattern of expected) onlyFile(pattern);
});

test('the document is the bare page shell', () => {
  assert.equal(html.documentElement.lang, 'en');
  assert.equal(html.querySelector('meta[charset]').getAttribute('charset'), 'UTF-8');
  assert.equal(html.querySelector('meta[name="viewport"]').content, 'width=device-width, initial-scale=1.0');
  assert.equal(html.title, 'Orvane');
  assert.equal(html.querySelector('meta[name="theme-color"]'), null);
  assert.equal(html.body.children.length, 1);
  const app = html.body.firstElementChild;
  assert.deepEqual([app.tagName, app.id, app.childNodes.length], ['DIV', 'app', 0]);
});

test('the head loads the entry module, preloads the shared modules and links the style sheet', () => {
  const scripts = [...html.querySelectorAll('script')];
  assert.equal(scripts.length, 1);
  const [entry] = scripts;
  assert.equal(entry.type, 'module');
  assert.equal(entry.getAttribute('crossorigin'), '');
  assert.equal(entry.getAttribute('src'), onlyFile(assetOf('index', 'js')));
  assert.equal(entry.textContent, '', 'no inline script: the policy allows only files of the page');

  const preloads = [...html.querySelectorAll('link[rel="modulepreload"]')].map((link) => link.getAttribute('href'));
  assert.deepEqual(preloads.sort(), [onlyFile(assetOf('device-time', 'js')), onlyFile(assetOf('dom', 'js'))].sort());
  const sheets = [...html.querySelectorAll('link[rel="stylesheet"]')].map((link) => link.getAttribute('href'));
  assert.deepEqual(sheets, [onlyFile(assetOf('index', 'css'))]);
  assert.equal(html.querySelectorAll('[style], style').length, 0, 'no inline styles either');
});

test('every reference between the files names a file of the build', async () => {
  for (const file of page.files.filter((name) => /\.(js|html)$/.test(name))) {
    const text = await page.read(file);
    for (const [reference] of text.matchAll(/assets\/[\w.-]+\.(?:js|css)/g)) {
      assert.ok(page.files.includes(`/${reference}`), `${file} refers to ${reference}`);
    }
    assert.doesNotMatch(text, /data:(?:text|application)\/javascript/, `${file} inlines no script`);
  }
});

test('the style sheet takes the symbol font from a file of the build, for U+26F6 alone', async () => {
  // The policy allows fonts from the page's own origin only: an inlined
  // data: font would be refused and the square drawn as an empty box.
  const css = await page.read(onlyFile(assetOf('index', 'css')));
  const faces = css.match(/@font-face\s*\{[^}]*\}/g) ?? [];
  assert.equal(faces.length, 1, faces.join('\n'));
  assert.match(faces[0], /unicode-range:\s*U\+26F6\s*[;}]/i);
  const source = faces[0].match(/url\(\s*["']?([^"')]+)["']?\s*\)/)?.[1];
  assert.equal(source, onlyFile(assetOf('noto-sans-symbols-26f6', 'woff2')));
});
