// A person sets the eating window in the real program: from the "16:8"
// preset in the setup dialog, stored through the real bridge, still there
// after the program restarts, and gone after "Reset clock" in the settings
// view (with dbusmock's logind, as a reset needs the session hooks). Run by
// harness.mjs.

import assert from 'node:assert/strict';

import { eventually, openAppPage, startLogind } from './window_checks.mjs';

// Clicks the first element matching `selector` whose text is `text` (or
// holds it, with `partly`); false when there is none yet.
const CLICK_BY_TEXT = `
  const [selector, text, partly] = arguments;
  const matches = (node) => (partly ? node.textContent.includes(text) : node.textContent.trim() === text);
  const target = [...document.querySelectorAll(selector)].find(matches);
  if (!target) return false;
  target.click();
  return true;`;

const openPage = (desktop) =>
  openAppPage(desktop, `return document.querySelector('[data-action="edit"]') !== null;`);

const click = (page, selector, text, partly = false) =>
  eventually(`"${text}" to click`, () => page.execute(CLICK_BY_TEXT, [selector, text, partly]));

async function storedSchedule(page) {
  const state = await page.invoke('read_state');
  assert.equal(state.ok, true, JSON.stringify(state));
  return state.value.data?.preferences?.schedule ?? null;
}

export async function run(desktop) {
  // Resetting needs the private log's lock hooks, which need logind.
  const { logind } = await startLogind(desktop);
  await desktop.step('the "16:8" preset sets 09:00 to 17:00 and stores it', async () => {
    const page = await openPage(desktop);
    await click(page, 'button', 'Set my window');
    await click(page, '.setup-dialog .preset', '16:8', true);
    const times = await page.execute(`
      const dialog = document.querySelector('.setup-dialog');
      return [...dialog.querySelectorAll('input[type="time"]')].map((input) => input.value);`);
    assert.deepEqual(times, ['09:00', '17:00']);
    await click(page, '.setup-dialog button', 'Use this schedule');
    const schedule = await eventually('the schedule stored', () => storedSchedule(page));
    assert.deepEqual(
      { eatingStart: schedule.eatingStart, eatingEnd: schedule.eatingEnd, enabled: schedule.enabled },
      { eatingStart: '09:00', eatingEnd: '17:00', enabled: true });
    await page.close();
  });

  await desktop.step('after a restart the window is still there', async () => {
    const page = await openPage(desktop);
    const schedule = await storedSchedule(page);
    assert.equal(schedule?.eatingStart, '09:00');
    await eventually('"Edit window" showing', () =>
      page.execute(`return document.querySelector('[data-action="edit"]').textContent === 'Edit window';`));
    await page.close();
  });

  await desktop.step('"Reset clock" clears it', async () => {
    const page = await openPage(desktop);
    await click(page, 'nav button, header button', 'Settings');
    await eventually('the backup and reset tools opening', () => page.execute(`
      const tools = document.querySelector('details.data-tools');
      if (!tools) return false;
      tools.open = true;
      return true;`));
    await click(page, '.settings-view button', 'Reset clock');
    await click(page, 'dialog button', 'Delete and reset');
    await eventually('the schedule gone', async () => (await storedSchedule(page)) === null).catch(async (error) => {
      const seen = await page.execute(`return {
        status: document.querySelector('.status-line')?.textContent,
        message: document.querySelector('[role="status"]')?.textContent,
        dialogs: [...document.querySelectorAll('dialog')].map((d) => d.textContent) };`);
      throw new Error(`${error.message}; page: ${JSON.stringify(seen)}; state: ${JSON.stringify(await page.invoke('read_state'))}`);
    });
    await page.close();
  });
  logind.kill('SIGTERM');
}
