// Escape at a dialog whose guard refuses to close, in a real engine.
// Chromium stops letting "cancel" be refused after a few presses and closes
// the dialog itself (with or without a "cancel" first); the guard then opens
// it again from its "close" event. A press is over once the dialog has seen
// its "cancel" or "close" and is open again.

/**
 * Presses Escape `presses` times, each after a click (the user gesture
 * Chromium wants before it lets "cancel" be refused again), and waits for
 * each press to be over at the dialog `selector`.
 */
export async function pressEscapeAtRefusingDialog(page, selector, presses = 3) {
  await page.evaluate(() => {
    if (window.__dialogEvents !== undefined) return;
    window.__dialogEvents = 0;
    // Capturing at the document, so this runs before the dialog's own handlers.
    for (const type of ['cancel', 'close']) document.addEventListener(type, () => { window.__dialogEvents += 1; }, true);
  });
  for (let press = 0; press < presses; press += 1) {
    const seen = await page.evaluate(() => window.__dialogEvents);
    await page.mouse.click(5, 5);
    await page.keyboard.press('Escape');
    await page.waitForFunction(
      ([dialog, before]) => window.__dialogEvents > before && document.querySelector(dialog)?.open,
      [selector, seen]);
  }
}
