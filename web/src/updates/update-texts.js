// What the update dialog says: a line per phase, and a sentence per error code,
// used both for a failed operation and for a refused request.

/** @type {Record<string, string>} */
const ERROR_TEXTS = {
  network: 'Could not connect. Check your connection and try again.',
  'untrusted-package': 'The update could not be verified. Nothing was installed.',
  'invalid-package': 'The update file is invalid. Nothing was installed.',
  'invalid-manifest': 'Update information is unavailable. Try again later.',
  'too-large': 'The update file is larger than expected. Nothing was installed.',
  'install-failed': 'The update could not be installed. Try again and approve any system permission prompt.',
  unsupported: 'Updates are not available for this system.',
  'save-first': 'Wait for your changes to save before updating.',
  'stale-update': 'Check for updates again to continue.',
  denied: 'Bring the app to the front and try again.',
};

const FAILED_OPERATION = 'Could not check for updates. Try again.';
const FAILED_REQUEST = 'Could not finish the update. Please try again.';

/** @type {Record<string, (status: import('../types.js').UpdateStatus) => string>} */
const PHASE_TEXTS = {
  idle: () => 'Check when you want to update.',
  checking: () => 'Checking for updates…',
  current: () => 'You’re up to date.',
  available: (status) => `Version ${status.version} is available.`,
  downloading: () => 'Downloading update…',
  ready: () => 'Ready to install.',
  installing: () => 'Installing update…',
  installed: () => 'Restarting…',
  error: (status) => errorText(status.error) ?? FAILED_OPERATION,
};

// Own keys only: a code such as "constructor" has no sentence.
/** @param {unknown} code */
function errorText(code) {
  return typeof code === 'string' && Object.hasOwn(ERROR_TEXTS, code) ? ERROR_TEXTS[code] : null;
}

/**
 * The status line for a status the page has read.
 * @param {import('./update-status.js').UpdateStatus} status
 */
export function phaseText(status) {
  return PHASE_TEXTS[status.phase](status);
}

/**
 * The message for a refused request; empty for "cancelled", which the user
 * caused and needs no words.
 * @param {unknown} code the rejection
 */
export function refusalText(code) {
  if (code === 'cancelled') return '';
  return errorText(code) ?? FAILED_REQUEST;
}

export const UPDATE_PHASES = Object.freeze(Object.keys(PHASE_TEXTS));
