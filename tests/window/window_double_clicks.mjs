// Double clicks with the real X pointer in the real program, as a person
// makes them: on "Save day", on each button that asks before deleting, and
// on "Reset clock". The second click of the gesture presses nothing that the
// first one brought under the pointer, and no question is answered by the
// click that asked it. Escape in the tracker's question answers it "no".
// At 1100 by 900 and at 360 by 600. Run by harness.mjs.

import assert from 'node:assert/strict';
import path from 'node:path';

import { APP_PAGE, eventually, pagePointer, resizeWindow, sleep, startLogind } from './window_checks.mjs';

const PASSPHRASE = 'a long enough passphrase for the tracker';
// Key derivation is slow on a loaded machine.
const UNLOCK_MS = 120000;
// Long enough for anything a second click set off to have shown.
const AFTERMATH_MS = 1500;
const SIZES = [{ width: 1100, height: 900 }, { width: 360, height: 600 }];

const byText = (label, scope = 'document') => `return [...${scope}.querySelectorAll('button, summary')]
  .find((node) => node.textContent === ${JSON.stringify(label)} && node.getClientRects().length > 0) ?? null;`;
const inTracker = "document.querySelector('dialog.logging-dialog[open]')";
const dialogState = `const tracker = ${inTracker};
  const days = tracker ? tracker.querySelectorAll('.daily-entry').length : null;
  return {
    tracker: Boolean(tracker),
    days,
    question: tracker?.querySelector('.tracker-confirmation h3')?.textContent ?? null,
    openDetails: tracker ? [...tracker.querySelectorAll('details[open] > summary')].map((node) => node.textContent) : [],
    form: Boolean(tracker?.querySelector('form.daily-editor')),
    dialogs: document.querySelectorAll('dialog[open]').length,
    status: tracker?.querySelector(':scope > .message')?.textContent ?? '',
    busy: Boolean(tracker?.querySelector('.logging-body button:disabled')),
  };`;
const openDetails = (summary, scope = 'document') => `const node = (() => { ${byText(summary, scope)} })();
  if (!node) throw new Error('no disclosure ' + ${JSON.stringify(summary)});
  node.parentElement.open = true;`;
const jsClick = (label, scope) => `const node = (() => { ${byText(label, scope)} })();
  if (!node) throw new Error('no control ' + ${JSON.stringify(label)});
  node.click();`;

async function settled(page) {
  await eventually('the tracker idle', async () => !(await page.execute(dialogState)).busy, UNLOCK_MS);
  await sleep(AFTERMATH_MS);
  return page.execute(dialogState);
}

export async function run(desktop) {
  await startLogind(desktop, { auto: true });
  const page = await desktop.session();
  await page.navigate(APP_PAGE);
  await eventually('the clock showing', () => page.execute("return Boolean(document.querySelector('.dial-wrap .dial'));"));
  const pictures = process.env.ORVANE_SCREENSHOT_DIR ?? desktop.root;
  await resizeWindow(page, SIZES[0]);
  const pointer = await pagePointer(desktop, page);

  await desktop.step('the second click of a double click reaches the page as the second of one gesture', async () => {
    await pointer.click(byText('Settings'), { count: 2 });
    await eventually('the settings view', () => page.execute("return Boolean(document.getElementById('theme'));"));
    assert.equal(await pointer.lastDetail(), 2, 'the page would not know a double click from two clicks');
  });

  for (const size of SIZES) {
    const name = `${size.width}x${size.height}`;
    await desktop.step(`${name}: a double click on "Reset clock" opens its question once and answers nothing`, async () => {
      await resizeWindow(page, size);
      await page.execute(openDetails('Backup and reset'));
      await pointer.click(byText('Reset clock'), { count: 2 });
      await eventually('the question', () => page.execute(
        "return document.querySelector('dialog[open] h2')?.textContent === 'Reset this clock?';"), 30000);
      await sleep(AFTERMATH_MS);
      assert.equal(await page.execute("return document.querySelectorAll('dialog[open]').length;"), 1,
        'one question, still open');
      await page.execute(jsClick('Cancel', "document.querySelector('dialog[open]')"));
    });
  }

  await desktop.step('the tracker set up, with one day', async () => {
    await page.execute(jsClick('Fasting tracker'));
    await eventually('the set-up form', async () => Boolean(await page.execute(byText('Enable local logging'))), 30000);
    await page.execute(`for (const node of ${inTracker}.querySelectorAll('input[type=password]')) {
        node.value = ${JSON.stringify(PASSPHRASE)};
        node.dispatchEvent(new Event('input', { bubbles: true }));
      }
      ${inTracker}.querySelector('input[type=checkbox]').checked = true;
      ${jsClick('Enable local logging')}`);
    await eventually('the tracker unlocked', async () => Boolean(await page.execute(byText('Add day'))), UNLOCK_MS);
  });

  for (const size of SIZES) {
    const name = `${size.width}x${size.height}`;
    await desktop.step(`${name}: a double click on "Save day" saves the day and presses nothing else`, async () => {
      await resizeWindow(page, size);
      const before = (await page.execute(dialogState)).days;
      await pointer.click(byText('Add day'));
      await eventually('the day form', () => page.execute(`return Boolean(${inTracker}?.querySelector('form.daily-editor'));`));
      // A date of its own for each day: the form starts on today.
      await page.execute(`const date = ${inTracker}.querySelector('form.daily-editor input[type=date]');
        const day = new Date(date.max + 'T12:00:00Z');
        day.setUTCDate(day.getUTCDate() - ${JSON.stringify(before)});
        date.value = day.toISOString().slice(0, 10);
        date.dispatchEvent(new Event('input', { bubbles: true }));`);
      await pointer.click(`return ${inTracker}.querySelector('input[type=number]');`);
      await pointer.type('71.4');
      await pointer.click(byText('Save day'), { count: 2 });
      const after = await settled(page);
      desktop.screenshot(path.join(pictures, `double-click-save-day-${name}.png`));
      assert.deepEqual(
        { tracker: after.tracker, days: after.days, question: after.question, form: after.form, open: after.openDetails, dialogs: after.dialogs },
        { tracker: true, days: before + 1, question: null, form: false, open: [], dialogs: 1 });
      assert.equal(after.status, 'Day saved.');
    });

    await desktop.step(`${name}: a double click on "Delete day" asks and deletes nothing; Escape answers no`, async () => {
      const before = (await page.execute(dialogState)).days;
      await pointer.click(`return ${inTracker}.querySelector('.daily-entry .text-button');`, { count: 2 });
      const asked = await settled(page);
      desktop.screenshot(path.join(pictures, `double-click-delete-day-${name}.png`));
      assert.deepEqual({ question: asked.question, open: asked.openDetails, dialogs: asked.dialogs },
        { question: 'Delete this day?', open: [], dialogs: 1 });
      await pointer.key('Escape');
      const answered = await settled(page);
      assert.deepEqual({ tracker: answered.tracker, days: answered.days, question: answered.question },
        { tracker: true, days: before, question: null }, 'Escape withdrew the question, and only the question');
      assert.equal(await page.execute("return document.activeElement?.textContent ?? '';"), 'Delete day');
    });
  }

  for (const size of SIZES) {
    const name = `${size.width}x${size.height}`;
    await desktop.step(`${name}: opening and closing "Backup and recovery" leaves its summary where it was`, async () => {
      await resizeWindow(page, size);
      const summary = byText('Backup and recovery', inTracker);
      const top = () => page.execute(`return Math.round((() => { ${summary} })().getBoundingClientRect().top);`);
      await pointer.click(summary);
      await eventually('the section open', () => page.execute(`return (() => { ${summary} })().parentElement.open;`));
      const opened = await top();
      await pointer.click(summary);
      await eventually('the section closed', () => page.execute(`return !(() => { ${summary} })().parentElement.open;`));
      await sleep(300);
      assert.equal(await top(), opened);
    });
  }

  await desktop.step('a double click on "Delete tracker data" asks and deletes nothing', async () => {
    await page.execute(openDetails('Privacy & storage', inTracker));
    const before = (await page.execute(dialogState)).days;
    await pointer.click(byText('Delete tracker data'), { count: 2 });
    const asked = await settled(page);
    desktop.screenshot(path.join(pictures, 'double-click-delete-tracker.png'));
    assert.deepEqual({ question: asked.question, days: asked.days }, { question: 'Delete your tracker?', days: 0 });
    await pointer.key('Escape');
    const answered = await settled(page);
    assert.deepEqual({ tracker: answered.tracker, days: answered.days, question: answered.question },
      { tracker: true, days: before, question: null });
  });
}
