// The Privacy and About dialogs: their texts in order, fresh dialogs on every
// opening, closing and focus, and the update host they name, which must be
// the one the back end's update check is built to contact.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { afterEach, beforeEach, describe, test } from 'node:test';
import { build } from 'vite';
import { openAboutDialog } from '../../web/src/info/about-dialog.js';
import { openPrivacyDialog } from '../../web/src/info/privacy-dialog.js';
import { installDom } from './support/dom-env.js';

/** A build setting from the environment, as CMake passes it to the page build and to these tests. */
function buildSetting(name) {
  const value = process.env[name];
  assert.ok(value, `${name} is not set: run these tests through ctest, or set it as the CMake cache holds it`);
  return value;
}

let dom;
let opener;
beforeEach(() => {
  dom = installDom();
  opener = document.createElement('button');
  opener.id = 'opener';
  document.body.append(opener);
  opener.focus();
});
afterEach(() => dom.uninstall());

const PRIVACY_DESKTOP = {
  surface: 'desktop',
  audio: {},
  logging: null,
  desktop: { options: {}, updates: null },
};

/** The dialog's body after its head, as [tag, class, text] rows; a details is its summary and paragraph. */
function body(dialog) {
  return [...dialog.children].slice(1).map((node) => {
    if (node.tagName === 'DETAILS') {
      const [summary, text, ...rest] = node.children;
      assert.equal(rest.length, 0);
      return ['details', summary.textContent, text.className, text.textContent];
    }
    return [node.tagName.toLowerCase(), node.className, node.textContent];
  });
}

function desktopConnections() {
  const host = new URL(buildSetting('ORVANE_UPDATE_ENDPOINT')).host;
  return 'No analytics or automatic update checks. Checking for updates contacts '
    + `${host}, hosted by ${buildSetting('ORVANE_UPDATE_HOSTED_BY')}, which receives connection details such as your IP address. No settings or tracker records are sent. Your operating system, backup software, and external links have their own privacy policies.`;
}

describe('the Privacy dialog', () => {
  test('shows its five sections in order and ends with "Back to clock"', () => {
    openPrivacyDialog(PRIVACY_DESKTOP);
    const dialog = document.querySelector('dialog');
    assert.equal(dialog.open, true);
    assert.equal(dialog.querySelector('.dialog-head h2').textContent, 'Privacy');
    assert.deepEqual(body(dialog), [
      ['h3', '', 'Your data stays here'],
      ['p', 'muted', 'Your schedule and settings save on this device. Your clock data—including reminder times, research selections, and backups—is never uploaded. No account or automatic sync. Research selections are temporary.'],
      ['h3', '', 'Backups and deletion'],
      ['p', 'muted', 'Use Settings to back up or reset your clock. Settings backups are not encrypted; anyone with the file can read them. Reset does not delete exported copies. Deleting the app’s data or losing your device can erase saved settings.'],
      ['h3', '', 'Local reminders'],
      ['p', 'muted', 'Reminders are scheduled on your device, with no server push service. If enabled, notifications may show eating-window messages on your lock screen. Your device’s notification settings and privacy rules apply.'],
      ['h3', '', 'Your tracker'],
      ['p', 'muted', 'Dates, weights, and plan check-ins stay encrypted on this computer. Daily logs are kept for 90 days; encrypted backup files last until you delete them.'],
      ['h3', '', 'Desktop connections'],
      ['p', 'muted', desktopConnections()],
      ['button', 'button', 'Back to clock'],
    ]);
  });

  test('names the host of the update endpoint the back end is built with', () => {
    openPrivacyDialog(PRIVACY_DESKTOP);
    const endpoint = new URL(buildSetting('ORVANE_UPDATE_ENDPOINT'));
    const text = [...document.querySelectorAll('dialog p')].at(-1).textContent;
    assert.match(text, new RegExp(`contacts ${endpoint.host.replaceAll('.', '\\.')}, hosted by `));
  });

  test('without the endpoint setting it refuses to open and says which setting is missing', () => {
    const saved = globalThis.__ORVANE_UPDATE_ENDPOINT__;
    delete globalThis.__ORVANE_UPDATE_ENDPOINT__;
    try {
      assert.throws(() => openPrivacyDialog(PRIVACY_DESKTOP), /ORVANE_UPDATE_ENDPOINT is not set/);
      assert.equal(document.querySelector('dialog'), null);
    } finally {
      globalThis.__ORVANE_UPDATE_ENDPOINT__ = saved;
    }
  });
});

describe('the About dialog', () => {
  test('shows the introduction, fasting safety and seven closed topics, then "Back to clock"', () => {
    openAboutDialog('desktop');
    const dialog = document.querySelector('dialog');
    assert.equal(dialog.querySelector('.dialog-head h2').textContent, 'About your clock');
    assert.deepEqual(body(dialog), [
      ['p', 'muted', 'A daily schedule and optional tracker for adults. Change or stop anytime.'],
      ['h3', '', 'Fasting safety'],
      ['p', 'muted', 'Fasting is not suitable for everyone. Ask a healthcare professional before changing your eating pattern, especially if you have a medical condition or take medication. This app is not intended for children, pregnancy or breastfeeding, or anyone with a current or past eating disorder. Stop fasting if you feel unwell.'],
      ['p', 'muted', 'This app does not give medical advice or assess your health. Do not rely on reminders for medication or critical care.'],
      ['details', 'Using the clock', 'muted', 'Amber shows scheduled eating hours; blue shows fasting hours. Your window repeats daily in your device’s time zone. The dial shows a 24-hour day; the countdown uses elapsed time. At clock changes, skipped times move forward and repeated times use the earlier occurrence. Edit conflicting windows to resume the countdown.'],
      ['details', 'Reminders', 'muted', 'Alerts mark opening, one hour before closing, and closing. Windows of an hour or less skip the advance alert. Quiet hours mute sounds and device notifications; in-app alerts stay visible. Missed alerts do not replay. Sounds need the clock open. Background notifications need the app running and system permission. Quit, sleep, or notification settings can stop them. Reopen after travel or a clock change.'],
      ['details', 'Understanding research', 'muted', 'Studies differ, and results vary. Longer fasting is not automatically better; benefits may be similar to other dietary approaches. This app has not been tested for health outcomes. It does not measure fat loss, ketosis, autophagy, or whether you followed a fast.'],
      ['details', 'Research filters', 'muted', 'Goals filter selected studies, including mixed results and no clear benefit. Order reflects topic matches and publication counts, not expected benefits. Selections are temporary and excluded from backups. Summaries work offline. Citations open the publisher’s website; your times, settings, and goals are not sent.'],
      ['details', 'Privacy and storage', 'muted', 'Settings save on this device. No account or automatic sync. Your settings, research selections, and backup contents are not uploaded. The desktop app has no analytics or automatic update checks. Deleting app data or losing your device can erase records. Device backups may keep copies.'],
      ['details', 'Offline access', 'muted', 'The desktop app works offline. Check for updates in Settings; downloading an update needs an internet connection. System notification services and device backups follow their own privacy policies.'],
      ['details', 'Backups and deletion', 'muted', 'Settings backups are readable files; tracker backups are encrypted. Keep both private. Deleting app data does not remove exported files, device backups, hosting logs, or copies on other devices. Deletion does not guarantee forensic erasure.'],
      ['button', 'button', 'Back to clock'],
    ]);
    assert.deepEqual([...dialog.querySelectorAll('details')].map((node) => node.open), Array(7).fill(false));
  });

  test('names the running version under the introduction, and leaves the line out when it is not known', () => {
    openAboutDialog('desktop', '0.1.3');
    const withVersion = body(document.querySelector('dialog'));
    assert.deepEqual(withVersion.slice(0, 3), [
      ['p', 'muted', 'A daily schedule and optional tracker for adults. Change or stop anytime.'],
      ['p', 'small muted', 'Version 0.1.3'],
      ['h3', '', 'Fasting safety'],
    ]);
    document.querySelector('dialog .dialog-head .icon-button').click();
    openAboutDialog('desktop');
    assert.deepEqual(body(document.querySelector('dialog')), withVersion.filter((row) => row[2] !== 'Version 0.1.3'));
  });
});

describe('opening and closing', () => {
  const dialogs = [['Privacy', () => openPrivacyDialog(PRIVACY_DESKTOP)], ['About', () => openAboutDialog('desktop')]];
  // [how it is closed]
  const closers = [
    ['"Back to clock"', (dialog) => [...dialog.querySelectorAll('button')].find((node) => node.textContent === 'Back to clock').click()],
    ['the close button', (dialog) => dialog.querySelector('.dialog-head .icon-button').click()],
    ['Escape', (dialog) => dialog.dispatchEvent(new dom.window.Event('cancel', { cancelable: true }))],
  ];
  for (const [name, open] of dialogs) {
    for (const [how, close] of closers) {
      test(`the ${name} dialog closed by ${how} leaves the document and gives the focus back`, () => {
        open();
        close(document.querySelector('dialog'));
        assert.equal(document.querySelector('dialog'), null);
        assert.equal(document.activeElement, opener);
      });
    }

    test(`the ${name} dialog opened twice is built afresh, with a new heading id`, () => {
      open();
      const first = document.querySelector('dialog');
      first.querySelector('.dialog-head .icon-button').click();
      open();
      const second = document.querySelector('dialog');
      assert.notEqual(second, first);
      assert.equal(document.querySelectorAll('dialog').length, 1);
      const ids = [first, second].map((dialog) => dialog.querySelector('h2').id);
      assert.notEqual(ids[0], ids[1]);
      assert.equal(second.getAttribute('aria-labelledby'), ids[1]);
    });
  }
});

describe('the update settings in the page build', () => {
  const viteConfig = fileURLToPath(new URL('../../vite.config.js', import.meta.url));

  test('the page build compiles in the host and its company from the settings', async () => {
    const entry = fileURLToPath(new URL('../../web/src/build-settings.js', import.meta.url));
    const built = await build({
      configFile: viteConfig,
      logLevel: 'silent',
      build: { write: false, rolldownOptions: { input: { endpoint: entry }, preserveEntrySignatures: 'strict' } },
    });
    const [chunk] = (Array.isArray(built) ? built : [built]).flatMap((result) => result.output).filter((file) => file.type === 'chunk');
    assert.doesNotMatch(chunk.code, /__ORVANE_UPDATE_/);
    const saved = [globalThis.__ORVANE_UPDATE_ENDPOINT__, globalThis.__ORVANE_UPDATE_HOSTED_BY__];
    delete globalThis.__ORVANE_UPDATE_ENDPOINT__;
    delete globalThis.__ORVANE_UPDATE_HOSTED_BY__;
    try {
      const compiled = await import(`data:text/javascript,${encodeURIComponent(chunk.code)}`);
      assert.equal(compiled.updateHost(), new URL(buildSetting('ORVANE_UPDATE_ENDPOINT')).host);
      assert.equal(compiled.updateHostedBy(), buildSetting('ORVANE_UPDATE_HOSTED_BY'));
    } finally {
      [globalThis.__ORVANE_UPDATE_ENDPOINT__, globalThis.__ORVANE_UPDATE_HOSTED_BY__] = saved;
    }
  });

  // [case, the environment's endpoint and company, what the refusal names]
  const refusals = [
    ['no endpoint', { ORVANE_UPDATE_HOSTED_BY: 'Example Hosting' }, /ORVANE_UPDATE_ENDPOINT must be the https URL/],
    ['a plain http endpoint', { ORVANE_UPDATE_ENDPOINT: 'http://orvane.app/updates/stable.json', ORVANE_UPDATE_HOSTED_BY: 'Example Hosting' }, /ORVANE_UPDATE_ENDPOINT must be the https URL/],
    ['an endpoint with a user name', { ORVANE_UPDATE_ENDPOINT: 'https://me@orvane.app/updates/stable.json', ORVANE_UPDATE_HOSTED_BY: 'Example Hosting' }, /ORVANE_UPDATE_ENDPOINT must be the https URL/],
    ['no company', { ORVANE_UPDATE_ENDPOINT: 'https://orvane.app/updates/stable.json', ORVANE_UPDATE_HOSTED_BY: ' ' }, /ORVANE_UPDATE_HOSTED_BY must name/],
  ];
  for (const [why, settings, refusal] of refusals) {
    test(`the build configuration refuses ${why}`, async () => {
      const env = { ...process.env };
      delete env.ORVANE_UPDATE_ENDPOINT;
      delete env.ORVANE_UPDATE_HOSTED_BY;
      const load = promisify(execFile)(process.execPath, ['--input-type=module', '-e', `await import(${JSON.stringify(viteConfig)});`],
        { env: { ...env, ...settings } });
      await assert.rejects(load, (failure) => refusal.test(failure.stderr));
    });
  }
});
