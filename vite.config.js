// Builds the page into the files the program embeds: index.html, the entry
// module `index`, the shared modules `device-time` (the schemas and the
// device's time zone) and `dom` (preloaded by the document), the on-demand modules `logging` and `updates` with their style
// sheets, and the main style sheet. The page's content security policy allows
// scripts and styles from the page's own origin only, so nothing may be
// inlined: no module-preload polyfill, no data URLs.
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';

const pageRoot = fileURLToPath(new URL('./web/', import.meta.url));

// The update endpoint and who hosts it, and the DOI resolver: build settings
// the back end is compiled with too (web/CMakeLists.txt passes them in). The
// privacy text names that host and the links point at that resolver, so a
// page built without them, or with values the back end would not use, is
// refused rather than guessed at.
function buildSettings(env = process.env) {
  const endpoint = env.ORVANE_UPDATE_ENDPOINT ?? '';
  const hostedBy = env.ORVANE_UPDATE_HOSTED_BY ?? '';
  let url = null;
  try {
    url = new URL(endpoint);
  } catch {
    // Refused below.
  }
  if (!url || url.protocol !== 'https:' || url.hostname === '' || url.username !== '' || url.password !== '') {
    throw new Error(`ORVANE_UPDATE_ENDPOINT must be the https URL of the update manifest, got "${endpoint}"`);
  }
  if (hostedBy.trim() === '') throw new Error('ORVANE_UPDATE_HOSTED_BY must name who hosts the update endpoint');
  const resolver = env.ORVANE_DOI_RESOLVER ?? '';
  if (!/^https:\/\/[A-Za-z0-9.-]+(:[0-9]+)?$/.test(resolver)) {
    throw new Error(`ORVANE_DOI_RESOLVER must be a plain https origin, got "${resolver}"`);
  }
  return {
    __ORVANE_UPDATE_ENDPOINT__: JSON.stringify(endpoint),
    __ORVANE_UPDATE_HOSTED_BY__: JSON.stringify(hostedBy),
    __ORVANE_DOI_RESOLVER__: JSON.stringify(resolver),
  };
}

// Each shared module and the source files it is built from.
const sharedModules = [
  { name: 'device-time', entries: ['schemas/index.js', 'device-time.js'] },
  { name: 'dom', entries: ['dom/index.js'] },
].map(({ name, entries }) => ({ name, entries: entries.map((file) => `${pageRoot}src/${file}`) }));

function staticallyReachable(entries, context) {
  const reached = new Set(entries);
  const pending = [...entries];
  while (pending.length > 0) {
    for (const imported of context.getModuleInfo(pending.pop())?.importedIds ?? []) {
      if (reached.has(imported)) continue;
      reached.add(imported);
      pending.push(imported);
    }
  }
  return reached;
}

// Each shared module gets a chunk of its own, named after it, holding every
// module it imports (re-exports included), whatever else imports them.
const reachCache = new WeakMap();
function sharedChunkName(moduleId, context) {
  let reach = reachCache.get(context);
  if (!reach) {
    reach = sharedModules.map(({ name, entries }) => ({ name, modules: staticallyReachable(entries, context) }));
    reachCache.set(context, reach);
  }
  return reach.find(({ modules }) => modules.has(moduleId))?.name ?? null;
}

export default defineConfig({
  root: pageRoot,
  base: '/',
  define: buildSettings(),
  build: {
    target: 'es2022',
    sourcemap: false,
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    rolldownOptions: {
      output: {
        codeSplitting: { groups: [{ name: sharedChunkName, debugName: 'shared modules' }] },
      },
    },
  },
});
