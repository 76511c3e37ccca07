// Builds the page with the project's Vite configuration into a temporary
// folder, once per test process, and reads the result.
import { mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';

const configFile = fileURLToPath(new URL('../../../vite.config.js', import.meta.url));
let built;

/** @returns {Promise<{dir: string, files: string[], read: (path: string) => Promise<string>, remove: () => Promise<void>}>} */
export function builtPage() {
  built ??= (async () => {
    const dir = await mkdtemp(join(tmpdir(), 'orvane-page-'));
    await build({ configFile, logLevel: 'silent', build: { outDir: dir, emptyOutDir: true } });
    const files = (await readdir(dir, { recursive: true, withFileTypes: true }))
      .filter((entry) => entry.isFile())
      .map((entry) => `/${join(entry.parentPath ?? entry.path, entry.name).slice(dir.length + 1)}`)
      .sort();
    return {
      dir,
      files,
      read: (path) => readFile(join(dir, path), 'utf8'),
      remove: () => rm(dir, { recursive: true, force: true }),
    };
  })();
  return built;
}
