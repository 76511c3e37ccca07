import assert from 'node:assert/strict';
import { afterEach, beforeEach, describe, test } from 'node:test';
import { installDom } from './support/dom-env.js';

// Each load of the module starts its dialog counter afresh, as a page load does.
let loads = 0;
const loadDialogs = () => import(`../../web/src/dom/dialogs.js?load=${++loads}`);

let dom;
beforeEach(() => {
  dom = installDom();
});
afterEach(() => dom.uninstall());

const closeButtonOf = (dialog) => dialog.querySelector('.dialog-head .icon-button');
const cancelEvent = () => new dom.window.Event('cancel', { cancelable: true });

describe('createDialog', () => {
  test('builds a closed dialog in the body, headed by its title and a close button', async () => {
    const { createDialog } = await loadDialogs();
    const { dialog, show } = createDialog('Edit <b>your</b> window');

    assert.equal(dialog.parentElement, document.body);
    assert.equal(dialog.className, 'dialog');
    assert.equal(dialog.open, false);
    const heading = dialog.querySelector('.dialog-head > h2');
    assert.equal(heading.textContent, 'Edit <b>your</b> window');
    assert.equal(heading.children.length, 0, 'the title is text, not markup');
    assert.equal(dialog.getAttribute('aria-labelledby'), heading.id);
    const close = closeButtonOf(dialog);
    assert.equal(close.textContent, '×');
    assert.equal(close.type, 'button');
    assert.equal(close.getAttribute('aria-label'), 'Close dialog');

    show();
    assert.equal(dialog.open, true);
  });

  test('numbers headings from 1 and never reuses a number after a close', async () => {
    const { createDialog } = await loadDialogs();
    const ids = [];
    for (let i = 0; i < 3; i += 1) {
      const { dialog, show, close } = createDialog(`Dialog ${i}`);
      ids.push(dialog.querySelector('h2').id);
      show();
      close();
    }
    ids.push(createDialog('After the others').dialog.querySelector('h2').id);
    assert.deepEqual(ids, ['dialog-title-1', 'dialog-title-2', 'dialog-title-3', 'dialog-title-4']);
  });

  test('a guard answering false keeps the dialog open on the close button and on Escape', async () => {
    const { createDialog } = await loadDialogs();
    let allow = false;
    let asked = 0;
    const { dialog, show } = createDialog('Guarded', () => {
      asked += 1;
      return allow;
    });
    show();

    closeButtonOf(dialog).click();
    const escape = cancelEvent();
    dialog.dispatchEvent(escape);
    assert.equal(asked, 2);
    assert.equal(escape.defaultPrevented, true, 'Escape never closes the dialog by itself');
    assert.equal(dialog.open, true);
    assert.equal(dialog.isConnected, true);

    allow = true;
    dialog.dispatchEvent(cancelEvent());
    assert.equal(dialog.open, false);
    assert.equal(dialog.isConnected, false);
  });

  test('a dialog the browser closes by itself is closed through the guard too', async () => {
    const { createDialog } = await loadDialogs();
    let allow = false;
    const { dialog, show } = createDialog('Guarded', () => allow);
    show();

    dialog.close();
    assert.equal(dialog.open, true, 'a refusal opens it again');
    assert.equal(dialog.isConnected, true);

    allow = true;
    dialog.close();
    assert.equal(dialog.isConnected, false);
  });

  test('closing returns the focus to the element that had it', async () => {
    const { createDialog } = await loadDialogs();
    document.body.innerHTML = '<main id="main" tabindex="-1"><button data-action="edit">Edit</button></main><button id="opener">Open</button>';
    const opener = document.getElementById('opener');
    opener.focus();
    const { show, close } = createDialog('Details');
    show();
    document.querySelector('.dialog .icon-button').focus();

    close();
    assert.equal(document.activeElement, opener);
  });

  const fallbacks = [
    { page: '<main id="main" tabindex="-1"><button data-action="edit">Edit</button></main>', focused: '[data-action="edit"]' },
    { page: '<main id="main" tabindex="-1"><p>Settings</p></main>', focused: '#main' },
  ];
  for (const { page, focused } of fallbacks) {
    test(`with the opener gone, the focus goes to ${focused}`, async () => {
      const { createDialog } = await loadDialogs();
      document.body.innerHTML = `${page}<button id="opener">Open</button>`;
      document.getElementById('opener').focus();
      const { show, close } = createDialog('Details');
      show();
      document.getElementById('opener').remove();

      close();
      assert.equal(document.activeElement, document.querySelector(focused));
    });
  }
});

describe('confirmDialog', () => {
  async function ask() {
    const { confirmDialog } = await loadDialogs();
    const answer = confirmDialog('Reset this clock?', 'Deletes your schedule.', 'Delete and reset');
    const dialog = document.querySelector('dialog');
    const [cancel, confirm] = dialog.querySelectorAll('.actions > button');
    return { answer, dialog, cancel, confirm };
  }

  test('shows the text and the two choices, with the focus on Cancel', async () => {
    const { dialog, cancel, confirm } = await ask();
    assert.equal(dialog.open, true);
    assert.equal(dialog.querySelector('h2').textContent, 'Reset this clock?');
    const text = dialog.querySelector('.dialog-head + p');
    assert.equal(text.textContent, 'Deletes your schedule.');
    assert.equal(text.className, 'muted');
    assert.deepEqual([cancel.textContent, cancel.className], ['Cancel', 'button secondary']);
    assert.deepEqual([confirm.textContent, confirm.className], ['Delete and reset', 'button danger']);
    assert.equal(document.activeElement, cancel);
  });

  const ways = [
    { way: 'the confirm button', act: ({ confirm }) => confirm.click(), expected: true },
    { way: 'Cancel', act: ({ cancel }) => cancel.click(), expected: false },
    { way: 'the close button', act: ({ dialog }) => closeButtonOf(dialog).click(), expected: false },
    { way: 'Escape', act: ({ dialog }) => dialog.dispatchEvent(cancelEvent()), expected: false },
  ];
  for (const { way, act, expected } of ways) {
    test(`answers ${expected} through ${way} and closes`, async () => {
      const asked = await ask();
      act(asked);
      assert.equal(await asked.answer, expected);
      assert.equal(asked.dialog.isConnected, false);
    });
  }

  test('settles once: a close arriving with the confirm click keeps the answer true', async () => {
    const asked = await ask();
    let settlements = 0;
    const answer = asked.answer.then((value) => {
      settlements += 1;
      return value;
    });
    asked.confirm.click();
    asked.dialog.dispatchEvent(new dom.window.Event('close'));
    closeButtonOf(asked.dialog).click();
    asked.cancel.click();

    assert.equal(await answer, true);
    assert.equal(settlements, 1);
  });
});
