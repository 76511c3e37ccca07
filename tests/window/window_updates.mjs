// An update as a person takes it in the real program, against a loopback
// HTTPS server with a test authority and a release key of this run: "App
// updates" from the settings view checks, finds the release and its notes,
// downloads it with a progress bar, installs it and the program ends for the
// installer step, which installs the package into a private root. Run by
// harness.mjs.

import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync } from 'node:fs';

import { PACKAGE, NOTES, startUpdateServer } from './update_server.mjs';
import { APP_PAGE, eventually, sleep, startLogind } from './window_checks.mjs';

export const windowManager = true;

const click = (label) => `
  const target = [...document.querySelectorAll('button')].find((node) => node.textContent === ${JSON.stringify(label)});
  if (!target) throw new Error('no button ' + ${JSON.stringify(label)});
  target.click();`;
const status = "return document.querySelector('dialog.update-dialog [role=status]')?.textContent ?? null;";
const progress = `
  const bar = document.querySelector('dialog.update-dialog progress');
  return bar ? { value: bar.value, max: bar.max, position: bar.position } : null;`;

export async function run(desktop) {
  // Pictures of the dialog in the real window; kept where ORVANE_SCREENSHOT_DIR says.
  const shots = process.env.ORVANE_SCREENSHOT_DIR ?? desktop.root;
  mkdirSync(shots, { recursive: true });
  await startLogind(desktop, { auto: true });
  // Slow enough for the progress bar to be seen moving.
  const { args, fixtures, installRoot, stop } = await startUpdateServer(desktop, { chunk: 64, delay: 0.25 });

  try {
    const page = await desktop.session({ args });
    await page.navigate(APP_PAGE);
    await eventually('the clock showing', () => page.execute("return Boolean(document.querySelector('.dial-wrap .dial'));"));

    await desktop.step('"App updates" checks and shows the release with its notes', async () => {
      await page.execute(click('Settings'));
      await eventually('the settings view', () => page.execute(
        "return [...document.querySelectorAll('button')].some((node) => node.textContent === 'Check for updates');"));
      await page.execute(click('Check for updates'));
      await eventually('the release found', async () => (await page.execute(status)) === 'Version 2.0.1 is available.', 30000);
      const notes = await page.execute("return document.querySelector('dialog.update-dialog .update-notes')?.textContent;");
      assert.equal(notes, NOTES);
      await desktop.screenshot(`${shots}/update-available.png`);
    });

    await desktop.step('the download shows its progress, then the package is ready', async () => {
      await page.execute(click('Download update'));
      const seen = await eventually('the bar with a part of the package', async () => {
        const bar = await page.execute(progress);
        return bar && bar.value > 0 && bar.value < bar.max ? bar : null;
      }, 30000);
      assert.equal(seen.max, readFileSync(`${fixtures}/${PACKAGE}`).length);
      assert.equal(await page.execute(status), 'Downloading update…');
      await desktop.screenshot(`${shots}/update-downloading.png`);
      await eventually('the package ready', async () => (await page.execute(status)) === 'Ready to install.', 60000);
      await desktop.screenshot(`${shots}/update-ready.png`);
    });

    await desktop.step('installing locks the dialog, the program ends and the step installs the package', async () => {
      await page.execute(click('Install and restart'));
      // The program ends once the step has started; the page may be gone before it answers.
      await eventually('the step finished', () => existsSync(`${installRoot}/record.json`), 60000);
      const record = JSON.parse(readFileSync(`${installRoot}/record.json`, 'utf8'));
      assert.equal(record.dpkg, 0, readFileSync(`${installRoot}/dpkg.log`, 'utf8'));
      assert.equal(record.package_name, PACKAGE);
      assert.equal(record.own_session, true);
      assert.equal(readFileSync(`${installRoot}/usr/share/doc/orvane-fixture/marker`, 'utf8'), 'installed by the update test\n');
      assert.match(readFileSync(`${installRoot}/var/lib/dpkg/status`, 'utf8'), /Package: orvane-fixture\nStatus: install ok installed/);
      const requests = readFileSync(`${fixtures}/requests.log`, 'utf8').trim().split('\n');
      assert.deepEqual(requests, ['/updates/stable.json', `/downloads/${PACKAGE}`]);
      await sleep(200);
    });
  } finally {
    stop();
  }
}
