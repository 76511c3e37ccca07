// The private log's archive through the real GTK file chooser: an export
// saved with logging_save_backup (the chooser proposes the archive's name,
// xdotool types a path into it), read back with logging_read_backup, and a
// file command refused while a chooser has the focus. The settings view's
// "Restore backup" through the same chooser, given a picture instead of a
// backup, and double-clicked with the real pointer: one chooser, and its
// review answered by nothing. Run by harness.mjs.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import { settingsBackup } from '../web/fixtures/documents.js';
import { APP_PAGE, chooseFile, eventually, pagePointer, settlesTo, shownWindows, sleep, startLogind, xdotool } from './window_checks.mjs';

export const windowManager = true;

const PASSPHRASE = 'correct horse battery staple';
const CHOOSER_MS = 60000;

// Starts a command that waits on a dialog; `answer()` polls its outcome.
async function startCommand(page, command, args) {
  await page.execute(`
    window.__fileCommand = null;
    window.__orvane_shell.invoke(arguments[0], arguments[1]).then(
      (value) => { window.__fileCommand = { ok: true, value }; },
      (error) => { window.__fileCommand = { ok: false, error }; });`, [command, args]);
  return () => page.execute('return window.__fileCommand;');
}

export async function run(desktop) {
  // The private log runs only while session changes can be watched.
  const { logind } = await startLogind(desktop);
  const page = await desktop.session();
  const request = async (body) => {
    const answer = await page.invoke('logging_request', { request: JSON.stringify(body) });
    assert.equal(answer.ok, true, `${body.op}: ${JSON.stringify(answer)}`);
    return answer.value;
  };
  let exported;
  const file = path.join(desktop.env.HOME, 'saved-logs.ovlog');
  // Another program's entry in the desktop's recent files, which must stay.
  const recent = path.join(desktop.env.XDG_DATA_HOME ?? path.join(desktop.env.HOME, '.local/share'), 'recently-used.xbel');
  const stamp = new Date().toISOString();
  fs.mkdirSync(path.dirname(recent), { recursive: true });
  fs.writeFileSync(recent, `<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0" xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks" xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info">
  <bookmark href="file:///tmp/another-programs-file.txt" added="${stamp}" modified="${stamp}" visited="${stamp}">
    <info><metadata owner="http://freedesktop.org"><mime:mime-type type="text/plain"/>
      <bookmark:applications><bookmark:application name="another" exec="&apos;another %u&apos;" modified="${stamp}" count="1"/></bookmark:applications>
    </metadata></info>
  </bookmark>
</xbel>
`);
  // The names of the windows shown since `before`: the chooser is one.
  const newTitles = (before) => [...shownWindows(desktop)].filter((window) => !before.has(window))
    .map((window) => xdotool(desktop, ['getwindowname', window])[0]);

  await desktop.step('an export is made in the page', async () => {
    await page.navigate(APP_PAGE);
    const status = await request({ op: 'status' });
    const unlocked = await request({ op: 'enroll', expected: status.revision, secret: PASSPHRASE, consent: true });
    const reply = await request({ op: 'export', expected: unlocked.revision, lease: unlocked.lease, secret: PASSPHRASE });
    exported = reply.backup;
    assert.equal(typeof exported, 'string');
  });

  await desktop.step('the export is saved through the save chooser', async () => {
    desktop.x('wmctrl', ['-a', 'Orvane']);
    const before = shownWindows(desktop);
    const answer = await startCommand(page, 'logging_save_backup', { contents: exported });
    await eventually('the save chooser titled for its action',
      () => newTitles(before).includes('Save encrypted backup'), CHOOSER_MS);
    desktop.screenshot(path.join(process.env.ORVANE_SCREENSHOT_DIR ?? desktop.root, 'save-encrypted-backup-chooser.png'));
    await chooseFile(desktop, before, file, path.join(desktop.root, 'save-chooser-failed.png'));
    const outcome = await eventually('the save answering', answer, CHOOSER_MS);
    assert.deepEqual(outcome, { ok: true, value: true });
    const bytes = fs.readFileSync(file);
    assert.equal(bytes.toString('base64'), exported);
    assert.equal(fs.statSync(file).mode & 0o777, 0o600);
    assert.deepEqual(fs.readdirSync(desktop.env.HOME).filter((name) => name.endsWith('.tmp')), []);
  });

  await desktop.step('the saved file reads back through the open chooser as the exported text', async () => {
    desktop.x('wmctrl', ['-a', 'Orvane']);
    const before = shownWindows(desktop);
    const answer = await startCommand(page, 'logging_read_backup', {});
    await eventually('the open chooser titled for its action',
      () => newTitles(before).includes('Open encrypted backup'), CHOOSER_MS);
    await chooseFile(desktop, before, file, path.join(desktop.root, 'open-chooser-failed.png'));
    const outcome = await eventually('the read answering', answer, CHOOSER_MS);
    assert.deepEqual(outcome, { ok: true, value: exported });
  });

  const picture = path.join(desktop.env.HOME, 'window-picture.png');
  await desktop.step('"Restore backup" given a small picture says it is not a settings backup', async () => {
    // A real PNG, as a person might pick by mistake: the top-left of the screen.
    desktop.screenshot(picture, { width: 360, height: 600 });
    const bytes = fs.readFileSync(picture);
    assert.equal(bytes.subarray(0, 8).toString('latin1'), '\x89PNG\r\n\x1a\n');
    assert.ok(bytes.length < 1_048_576, `the picture is ${bytes.length} bytes`);
    desktop.x('wmctrl', ['-a', 'Orvane']);
    await page.navigate(APP_PAGE);
    await eventually('the settings view', () => page.execute(`
      [...document.querySelectorAll('button')].find((node) => node.textContent === 'Settings')?.click();
      const tools = document.querySelector('details.data-tools');
      if (tools) tools.open = true;
      return Boolean(document.getElementById('restore-backup'));`));
    const before = shownWindows(desktop);
    // The click only starts the chooser; the page waits for its answer.
    await page.execute("document.getElementById('restore-backup').click();");
    await eventually('the open chooser titled for its action',
      () => newTitles(before).includes('Open settings backup'), CHOOSER_MS);
    await chooseFile(desktop, before, picture, path.join(desktop.root, 'restore-chooser-failed.png'));
    await settlesTo('the status line', () => page.execute("return document.querySelector('#app > .message')?.textContent ?? null;"),
      'Cannot open this file. It is not a settings backup. Nothing changed.', CHOOSER_MS);
    assert.equal(await page.execute("return document.querySelector('dialog[open]');"), null);
  });

  await desktop.step('a double click on "Restore backup" opens one chooser; the review it leads to answers nothing', async () => {
    const backup = path.join(desktop.env.HOME, 'orvane-backup.json');
    fs.writeFileSync(backup, JSON.stringify(settingsBackup({ createdAtMs: Date.now() - 60_000 }), null, 2));
    desktop.x('wmctrl', ['-a', 'Orvane']);
    const stored = await page.invoke('read_state');
    const pointer = await pagePointer(desktop, page);
    const before = shownWindows(desktop);
    await pointer.click("return document.getElementById('restore-backup');", { count: 2 });
    await eventually('the open chooser', () => newTitles(before).includes('Open settings backup'), CHOOSER_MS);
    // Long enough for a second chooser, had the second click asked for one.
    await sleep(1500);
    assert.deepEqual(newTitles(before).filter((title) => title === 'Open settings backup'), ['Open settings backup']);
    await chooseFile(desktop, before, backup, path.join(desktop.root, 'restore-twice-chooser-failed.png'));
    const review = "return document.querySelector('dialog[open] h2')?.textContent ?? null;";
    await settlesTo('the review', () => page.execute(review), 'Review backup', CHOOSER_MS);
    await sleep(1500);
    assert.equal(await page.execute("return document.querySelectorAll('dialog[open]').length;"), 1);
    assert.deepEqual(await page.invoke('read_state'), stored, 'nothing was replaced');
    await page.execute(`[...document.querySelectorAll('dialog[open] button')].find((node) => node.textContent === 'Cancel').click();`);
  });

  await desktop.step("the picks stay out of the desktop's recent files; other entries stay", async () => {
    // The chooser writes the list a quarter of a second after a pick.
    await sleep(2000);
    const listed = fs.readFileSync(recent, 'utf8');
    assert.match(listed, /another-programs-file\.txt/);
    assert.doesNotMatch(listed, /saved-logs/);
    assert.doesNotMatch(listed, /window-picture/);
  });

  await desktop.step('while a chooser has the focus, another file command is denied; Escape cancels', async () => {
    desktop.x('wmctrl', ['-a', 'Orvane']);
    const before = shownWindows(desktop);
    const answer = await startCommand(page, 'logging_read_backup', {});
    const newWindows = () => [...shownWindows(desktop)].filter((id) => !before.has(id));
    await eventually('the file chooser showing', () => newWindows().length > 0, CHOOSER_MS);
    const focusChooser = () => eventually('the file chooser taking the focus', () => {
      try {
        xdotool(desktop, ['windowfocus', '--sync', newWindows().at(-1)]);
        return true;
      } catch {
        return false;
      }
    }, CHOOSER_MS);
    await focusChooser();
    await eventually('window "main" losing the focus', async () =>
      (await page.invoke('logging_read_backup', {})).error === 'denied', 20000);
    // Keys go where the focus is (sent to a window, GTK ignores them).
    await focusChooser();
    xdotool(desktop, ['key', '--clearmodifiers', 'Escape']);
    const outcome = await eventually('the read answering', answer, CHOOSER_MS);
    assert.deepEqual(outcome, { ok: true, value: null });
  });

  logind.kill('SIGTERM');
}
