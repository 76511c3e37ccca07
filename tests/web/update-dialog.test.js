// The update dialog over its model, on a fake `desktop_update` behind the
// page bridge: what each status draws, what opening, the buttons and closing
// send, the lock while an installation is asked for or runs, and the focus
// across redraws.
import assert from 'node:assert/strict';
import { afterEach, beforeEach, describe, test } from 'node:test';
import { createDesktopUpdater } from '../../web/src/updates/desktop-updater.js';
import { installDom } from './support/dom-env.js';
import { FakeDesktop } from './support/fake-desktop.js';
import { FakeUpdates, IDLE } from './support/fake-updates.js';

const TOKEN = '0f9b6f7e-2c1d-4d8e-9a57-3b2c1d4e5f60';
const NOTES = 'Fixes the reminder sound.\nA clearer dial.';
const AVAILABLE = { phase: 'available', version: '0.2.0', notes: NOTES, token: TOKEN };

let dom;
let desktop;
let updates;
beforeEach(() => {
  dom = installDom();
  desktop = new FakeDesktop().install(dom.window);
});
afterEach(() => dom.uninstall());

const settle = async () => {
  for (let round = 0; round < 3; round += 1) await new Promise((resolve) => setImmediate(resolve));
};

/** Opens the dialog with the back end in `status`; canInstall answers `allowed`. */
async function openDialog(status = {}, { canInstall = () => true } = {}) {
  updates = new FakeUpdates(desktop, status);
  const handle = await createDesktopUpdater(canInstall);
  handle.open();
  await settle();
  return document.querySelector('dialog.update-dialog');
}

const dialog = () => document.querySelector('dialog.update-dialog');
const body = () => dialog().querySelector(':scope > div:not(.dialog-head)');
const buttons = () => [...dialog().querySelectorAll('button')];
const actionLabels = () => [...body().querySelectorAll('.actions button')].map((node) => node.textContent);
const buttonNamed = (label) => buttons().find((node) => node.textContent === label);
async function press(label) {
  const node = buttonNamed(label);
  assert.ok(node, `a button "${label}"`);
  node.click();
  await settle();
}
const statusLine = () => body().querySelector('p[role="status"]').textContent;
const message = () => body().querySelector('p.error[role="alert"]')?.textContent ?? null;
const escape = () => {
  const event = new dom.window.Event('cancel', { cancelable: true });
  dialog().dispatchEvent(event);
  return event;
};

describe('what each status draws', () => {
  // [case, status, status line, action buttons, further checks of the body]
  const cases = [
    ['idle', {}, 'Check when you want to update.', ['Check for updates', 'Done']],
    ['checking', { phase: 'checking' }, 'Checking for updates…', ['Cancel']],
    ['up to date', { phase: 'current' }, 'You’re up to date.', ['Check for updates', 'Done']],
    ['a release available', AVAILABLE, 'Version 0.2.0 is available.', ['Download update', 'Later'], (node) => {
      const details = node.querySelector('details');
      assert.equal(details.open, false, 'the notes start collapsed');
      assert.equal(details.querySelector('summary').textContent, 'What’s new');
      assert.equal(details.querySelector('p.update-notes').textContent, NOTES);
      assert.equal(node.querySelector('progress'), null);
    }],
    ['a release without notes', { ...AVAILABLE, notes: null }, 'Version 0.2.0 is available.', ['Download update', 'Later'],
      (node) => assert.equal(node.querySelector('details'), null)],
    ['downloading an announced size', { ...AVAILABLE, phase: 'downloading', downloaded: 300, total: 1200 }, 'Downloading update…', ['Cancel'], (node) => {
      const bar = node.querySelector('progress.update-progress');
      assert.equal(bar.getAttribute('aria-label'), 'Update download');
      assert.deepEqual([bar.max, bar.value], [1200, 300]);
      assert.equal(node.querySelector('details'), null, 'no notes while downloading');
    }],
    ['downloading without a size', { ...AVAILABLE, phase: 'downloading', downloaded: 300, total: null }, 'Downloading update…', ['Cancel'], (node) => {
      assert.equal(node.querySelector('progress').hasAttribute('value'), false, 'indeterminate');
    }],
    ['downloading a size of 0', { ...AVAILABLE, phase: 'downloading', total: 0 }, 'Downloading update…', ['Cancel'],
      (node) => assert.equal(node.querySelector('progress').hasAttribute('value'), false)],
    ['ready', { ...AVAILABLE, phase: 'ready', downloaded: 1200, total: 1200 }, 'Ready to install.', ['Install and restart', 'Later'], (node) => {
      assert.ok(node.querySelector('details p.update-notes'));
      assert.ok([...node.querySelectorAll('p.muted')].some((p) => p.textContent === 'The app will restart. Your settings and tracker records are kept.'));
    }],
    ['ready but without a token', { ...AVAILABLE, phase: 'ready', token: null }, 'Ready to install.', ['Check for updates', 'Later']],
    ['installing', { ...AVAILABLE, phase: 'installing' }, 'Installing update…', ['Installing…'], (node) => {
      assert.ok([...node.querySelectorAll('p.small.muted')].some((p) => p.textContent === 'Keep the app open. Your system may ask for permission.'));
      assert.equal(node.querySelector('details'), null);
    }],
    ['installed', { phase: 'installed' }, 'Restarting…', ['Check for updates', 'Done']],
    ['failed', { phase: 'error', error: 'network' }, 'Could not connect. Check your connection and try again.', ['Check for updates', 'Done']],
  ];
  for (const [name, status, line, labels, check] of cases) {
    test(name, async () => {
      await openDialog({ phase: 'ready', token: TOKEN });
      updates.emit({ ...IDLE, ...status });
      const node = body();
      const paragraphs = [...node.children].filter((child) => child.tagName === 'P');
      assert.deepEqual([paragraphs[0].textContent, paragraphs[0].className], ['Version 0.1.3', 'small muted']);
      assert.deepEqual([paragraphs[1].textContent, paragraphs[1].className], [line, 'muted']);
      assert.deepEqual([paragraphs.at(-1).textContent, paragraphs.at(-1).className],
        ['Updates are checked only when you ask. No tracker data is sent.', 'small muted']);
      assert.deepEqual(actionLabels(), labels);
      const closing = [...node.querySelectorAll('.actions button')].at(-1);
      assert.equal(closing.className, 'button secondary');
      assert.equal(message(), null);
      check?.(node);
    });
  }

  test('the parts come in their order', async () => {
    await openDialog({ ...AVAILABLE, phase: 'ready' });
    await press('Install and restart');
    // canInstall answered at once; the back end holds the install open.
    updates.pending('install').refuse('denied');
    await settle();
    assert.deepEqual([...body().children].map((node) => node.tagName === 'P' ? node.textContent : node.tagName), [
      'Version 0.1.3', 'Ready to install.', 'Bring the app to the front and try again.', 'DETAILS',
      'The app will restart. Your settings and tracker records are kept.', 'DIV',
      'Updates are checked only when you ask. No tracker data is sent.',
    ]);
  });

  test('the bar advances with each progress event', async () => {
    await openDialog({ ...AVAILABLE, phase: 'downloading', total: 1000 });
    const values = [];
    for (const downloaded of [0, 250, 1000]) {
      updates.emit({ downloaded });
      values.push(body().querySelector('progress').value);
    }
    assert.deepEqual(values, [0, 250, 1000]);
  });

  test('a status that comes while a button is held down is drawn after the release', async () => {
    await openDialog({ ...AVAILABLE, phase: 'downloading', total: 1000 });
    const pointer = (type) => dom.window.dispatchEvent(new dom.window.PointerEvent(type, { pointerId: 1, bubbles: true }));
    pointer('pointerdown');
    updates.emit({ downloaded: 250 });
    assert.equal(body().querySelector('progress').value, 0, 'nothing moves while the button is down');
    pointer('pointerup');
    await new Promise((resolve) => setTimeout(resolve, 0));
    assert.equal(body().querySelector('progress').value, 250);
  });

  test('a payload that is no status changes nothing', async () => {
    await openDialog(AVAILABLE);
    for (const payload of [null, 'idle', { ...updates.status, phase: 'paused' }, { phase: 'idle' }]) {
      desktop.emit('desktop-update-state', payload);
    }
    assert.equal(statusLine(), 'Version 0.2.0 is available.');
  });
});

describe('error texts', () => {
  const texts = {
    network: 'Could not connect. Check your connection and try again.',
    'untrusted-package': 'The update could not be verified. Nothing was installed.',
    'invalid-package': 'The update file is invalid. Nothing was installed.',
    'invalid-manifest': 'Update information is unavailable. Try again later.',
    'too-large': 'The update file is larger than expected. Nothing was installed.',
    'install-failed': 'The update could not be installed. Try again and approve any system permission prompt.',
    unsupported: 'Updates are not available for this system.',
    'stale-update': 'Check for updates again to continue.',
    denied: 'Bring the app to the front and try again.',
  };

  test('a failed operation words its code; codes without a text and a missing code fall back', async () => {
    await openDialog({ ...AVAILABLE, phase: 'downloading' });
    const shown = (error) => {
      updates.emit({ phase: 'error', error });
      return statusLine();
    };
    for (const [code, text] of Object.entries(texts)) assert.equal(shown(code), text, code);
    for (const code of ['configuration', 'not-downloaded', 'busy', 'constructor', null]) {
      assert.equal(shown(code), 'Could not check for updates. Try again.', String(code));
    }
  });

  // [refusal of the download request, message]
  const refusals = [
    ...Object.entries(texts),
    ['busy', 'Could not finish the update. Please try again.'],
    ['not-downloaded', 'Could not finish the update. Please try again.'],
    ['Command desktop_update not allowed by ACL', 'Could not finish the update. Please try again.'],
    ['cancelled', null],
  ];
  for (const [code, text] of refusals) {
    test(`a download refused with "${code}"`, async () => {
      await openDialog(AVAILABLE);
      await press('Download update');
      updates.pending('download').refuse(code);
      await settle();
      assert.equal(message(), text);
    });
  }

  test('the message goes with the next request', async () => {
    await openDialog(AVAILABLE);
    await press('Download update');
    updates.pending('download').refuse('network');
    await settle();
    await press('Download update');
    updates.emit({ phase: 'downloading' });
    assert.equal(message(), null);
  });

  test('an answer that is no status is a refusal', async () => {
    await openDialog(AVAILABLE);
    await press('Download update');
    updates.pending('download').finish({ phase: 'somewhere' });
    await settle();
    assert.equal(message(), 'Could not finish the update. Please try again.');
  });
});

describe('what the dialog sends', () => {
  // [phase on opening, whether a check goes out at once]
  const openings = [
    ['idle', true], ['current', true], ['error', true],
    ['available', false], ['ready', false], ['checking', false], ['downloading', false], ['installed', false],
  ];
  for (const [phase, checks] of openings) {
    test(`opening in "${phase}" ${checks ? 'checks at once' : 'sends nothing'}`, async () => {
      await openDialog({ ...AVAILABLE, phase, token: ['available', 'ready'].includes(phase) ? TOKEN : null });
      assert.deepEqual(updates.ops(), checks ? ['status', 'check'] : ['status']);
    });
  }

  test('check, download with progress, install: each with the token the status named', async () => {
    let asked = 0;
    await openDialog({}, { canInstall: async () => { asked += 1; return true; } });
    updates.emit({ phase: 'checking' });
    updates.pending('check').finish(AVAILABLE);
    await settle();
    assert.equal(statusLine(), 'Version 0.2.0 is available.');

    await press('Download update');
    updates.emit({ phase: 'downloading', downloaded: 0, total: 10 });
    updates.emit({ downloaded: 10 });
    assert.equal(body().querySelector('progress').value, 10);
    updates.pending('download').finish({ phase: 'ready' });
    await settle();

    await press('Install and restart');
    assert.equal(asked, 1);
    assert.deepEqual(updates.requests(), [
      { op: 'status' }, { op: 'check' }, { op: 'download', token: TOKEN }, { op: 'install', token: TOKEN },
    ]);
  });

  test('"Cancel" stops the download, whose refusal then shows nothing', async () => {
    await openDialog(AVAILABLE);
    await press('Download update');
    updates.emit({ phase: 'downloading', downloaded: 5, total: 10 });
    await press('Cancel');
    assert.deepEqual(updates.ops(), ['status', 'download', 'cancel']);
    assert.equal(statusLine(), 'Check when you want to update.');
    assert.equal(message(), null);
    assert.ok(dialog().open, 'the dialog stays');
  });

  // [phase when closing, what closing sends after what was sent before]
  const closings = [['downloading', ['cancel']], ['checking', ['cancel']], ['available', []], ['ready', []], ['current', []], ['error', []]];
  for (const [phase, sent] of closings) {
    for (const how of ['the closing button', 'the head\'s button', 'Escape']) {
      test(`closing in "${phase}" by ${how} ${sent.length ? 'cancels' : 'sends nothing'}`, async () => {
        await openDialog({ ...AVAILABLE, phase });
        const before = updates.ops().length;
        if (how === 'Escape') escape();
        else if (how === 'the head\'s button') dialog().querySelector('.dialog-head button').click();
        else body().querySelector('.actions button:last-child').click();
        await settle();
        if (phase === 'downloading' || phase === 'checking') {
          // Its "Cancel" cancels too; closing is the head's button or Escape.
          if (how === 'the closing button') return;
        }
        assert.equal(dialog(), null, 'closed and removed');
        assert.deepEqual(updates.ops().slice(before), sent);
      });
    }
  }

  test('a closed dialog draws no more and cancels only once', async () => {
    await openDialog({ ...AVAILABLE, phase: 'downloading' });
    const old = document.querySelector('dialog');
    old.querySelector('.dialog-head button').click();
    await settle();
    updates.emit({ phase: 'downloading', downloaded: 7 });
    old.dispatchEvent(new dom.window.Event('close'));
    await settle();
    assert.equal(old.querySelector('progress').value, 0);
    assert.deepEqual(updates.ops(), ['status', 'cancel']);
  });

  test('a failed cancel on closing is ignored', async () => {
    await openDialog({ ...AVAILABLE, phase: 'checking' });
    desktop.refuse('desktop_update', 'busy');
    escape();
    await settle();
    assert.equal(dialog(), null);
  });

  test('each open builds a new dialog', async () => {
    updates = new FakeUpdates(desktop, AVAILABLE);
    const handle = await createDesktopUpdater(() => true);
    handle.open();
    const first = dialog();
    first.querySelector('.dialog-head button').click();
    handle.open();
    assert.notEqual(dialog(), first);
    assert.equal(document.querySelectorAll('dialog').length, 1);
  });
});

describe('the lock while installing', () => {
  test('while canInstall is asked every button is disabled; a no shows "save-first" and sends nothing', async () => {
    let answer;
    await openDialog({ ...AVAILABLE, phase: 'ready' }, { canInstall: () => new Promise((resolve) => { answer = resolve; }) });
    await press('Install and restart');
    assert.deepEqual(buttons().map((node) => [node.textContent, node.disabled]), [['×', true], ['Install and restart', true], ['Installing…', true]]);
    assert.equal(escape().defaultPrevented, true);
    assert.ok(dialog().open);

    answer(false);
    await settle();
    assert.equal(message(), 'Wait for your changes to save before updating.');
    assert.deepEqual(buttons().map((node) => [node.textContent, node.disabled]), [['×', false], ['Install and restart', false], ['Later', false]]);
    assert.deepEqual(updates.ops(), ['status']);
  });

  test('a canInstall that fails counts as a no', async () => {
    await openDialog({ ...AVAILABLE, phase: 'ready' }, { canInstall: async () => { throw new Error('tracker gone'); } });
    await press('Install and restart');
    assert.equal(message(), 'Wait for your changes to save before updating.');
    assert.deepEqual(updates.ops(), ['status']);
  });

  test('while installing Escape, the head\'s button and "Installing…" do nothing', async () => {
    await openDialog({ ...AVAILABLE, phase: 'ready' });
    await press('Install and restart');
    updates.emit({ phase: 'installing' });
    let reached = 0;
    dialog().addEventListener('cancel', () => { reached += 1; });
    assert.ok(buttons().every((node) => node.disabled));
    assert.equal(escape().defaultPrevented, true);
    assert.equal(reached, 0, 'no other listener hears Escape');
    for (const node of buttons()) node.click();
    dialog().dispatchEvent(new dom.window.Event('cancel', { cancelable: true }));
    await settle();
    assert.ok(dialog()?.open, 'still open');
    assert.deepEqual(updates.ops(), ['status', 'install']);
  });

  test('an installation that fails unlocks the dialog', async () => {
    await openDialog({ ...AVAILABLE, phase: 'ready' });
    await press('Install and restart');
    updates.emit({ phase: 'installing' });
    updates.pending('install').finish({ phase: 'error', error: 'install-failed', token: null });
    await settle();
    assert.equal(statusLine(), 'The update could not be installed. Try again and approve any system permission prompt.');
    assert.deepEqual(buttons().map((node) => [node.textContent, node.disabled]), [['×', false], ['Check for updates', false], ['Done', false]]);
  });

  test('opened while the back end installs, the dialog is locked at once', async () => {
    await openDialog({ ...AVAILABLE, phase: 'installing' });
    assert.ok(buttons().every((node) => node.disabled));
    dialog().querySelector('.dialog-head button').click();
    assert.ok(dialog().open);
  });

  test('a dialog the browser closed by itself while locked opens again and keeps drawing', async () => {
    await openDialog({ ...AVAILABLE, phase: 'installing' });
    dialog().close();
    assert.ok(dialog().open);
    updates.emit({ phase: 'error', error: 'install-failed' });
    assert.equal(statusLine(), 'The update could not be installed. Try again and approve any system permission prompt.');
  });
});

describe('the focus across redraws', () => {
  // [case, status on opening, button focused, what happens, button focused after]
  const cases = [
    ['a progress event keeps it on "Cancel"', { ...AVAILABLE, phase: 'downloading', total: 9 }, 'Cancel',
      () => updates.emit({ downloaded: 3 }), 'Cancel'],
    ['"Download update" hands it to "Cancel"', AVAILABLE, 'Download update',
      async () => { await press('Download update'); updates.emit({ phase: 'downloading' }); }, 'Cancel'],
    ['a refused install gives it back to "Install and restart"', { ...AVAILABLE, phase: 'ready' }, 'Install and restart',
      async () => { await press('Install and restart'); updates.pending('install').refuse('denied'); await settle(); }, 'Install and restart'],
    ['the head\'s button keeps it through an event', AVAILABLE, '×', () => updates.emit({ phase: 'current', token: null }), '×'],
    // The web view takes the focus from a button that disables itself: to the page body, or to the dialog's close button.
    ['"Check for updates" again, its focus dropped, hands it to "Cancel"', { phase: 'current' }, 'Check for updates',
      async () => { await pressLosingFocus('Check for updates', null); updates.emit({ phase: 'checking' }); }, 'Cancel'],
    ['then the answer of that check gives it back to "Check for updates"', { phase: 'current' }, 'Check for updates', async () => {
      await pressLosingFocus('Check for updates', null);
      updates.emit({ phase: 'checking' });
      updates.pending('check').finish({ phase: 'current' });
      await settle();
    }, 'Check for updates'],
    ['"Download update", its focus moved to ×, hands it to "Cancel"', AVAILABLE, 'Download update',
      async () => { await pressLosingFocus('Download update', '×'); updates.emit({ phase: 'downloading' }); }, 'Cancel'],
  ];
  // Presses the button, which then loses the focus before anything is drawn: dropped, or moved to the button `to`.
  async function pressLosingFocus(label, to) {
    const node = buttonNamed(label);
    node.addEventListener('click', () => (to === null ? node.blur() : buttonNamed(to).focus()));
    await press(label);
  }
  for (const [name, status, focused, act, after] of cases) {
    test(name, async () => {
      await openDialog(status);
      buttonNamed(focused).focus();
      await act();
      assert.equal(document.activeElement?.textContent, after);
      assert.ok(dialog().contains(document.activeElement));
    });
  }

  test('a focus outside the dialog\'s buttons stays where it is', async () => {
    await openDialog(AVAILABLE);
    const summary = body().querySelector('summary');
    summary.focus();
    updates.emit({ phase: 'available' });
    assert.notEqual(document.activeElement?.tagName, 'BUTTON');
  });
});

describe('pressing twice', () => {
  // [case, status, button, the op that goes out once]
  const cases = [
    ['"Download update"', AVAILABLE, 'Download update', 'download'],
    ['"Check for updates"', { phase: 'current' }, 'Check for updates', 'check'],
    ['"Cancel"', { ...AVAILABLE, phase: 'downloading' }, 'Cancel', 'cancel'],
  ];
  for (const [name, status, label, op] of cases) {
    test(`${name} before the back end answers sends one request`, async () => {
      await openDialog(status);
      const before = updates.ops().filter((sent) => sent === op).length;
      const node = buttonNamed(label);
      node.click();
      node.click();
      await settle();
      assert.equal(updates.ops().filter((sent) => sent === op).length, before + 1);
    });
  }

  test('a refused request gives the button back', async () => {
    await openDialog(AVAILABLE);
    await press('Download update');
    updates.pending('download').refuse('stale-update');
    await settle();
    assert.equal(buttonNamed('Download update').disabled, false);
  });
});
