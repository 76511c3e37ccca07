// The passphrase forms of the tracker dialog. Each checks its input itself and
// empties its password fields before the model is called, so a failed request
// leaves none filled in.
import { button, element, field, input } from '../dom/index.js';
import { MAX_PASSPHRASE_BYTES, isAcceptablePassphrase, utf8Length } from './passphrase.js';

export const PASSPHRASES_DIFFER = 'The passphrases do not match.';

/** A password input as every tracker form uses it. */
export function passwordInput(required = true) {
  const node = input('password');
  node.required = required;
  node.autocomplete = 'off';
  node.spellcheck = false;
  return node;
}

/** An error paragraph for a form's own checks. */
export function formError() {
  const node = element('p', 'error');
  node.setAttribute('role', 'alert');
  return node;
}

/**
 * A submit button; the form's submit event does the work.
 * @param {string} label
 * @param {string} [className]
 */
export function submitButton(label, className = 'button') {
  const node = button(label, null, className);
  node.type = 'submit';
  return node;
}

/**
 * Runs `onSubmit` for the form's submit event instead of sending it anywhere.
 * @param {HTMLFormElement} form
 * @param {() => unknown} handler
 */
export function onSubmit(form, handler) {
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    handler();
  });
}

/**
 * A disclosure holding one passphrase form.
 * @param {string} summary the disclosure's and the submit button's label
 * @param {string} label the passphrase field's label
 * @param {{repeat?: boolean, current?: boolean}} shown which further fields there are
 * @param {(passphrase: string, current: string) => unknown} action
 */
export function passphraseForm(summary, label, { repeat = false, current = false }, action) {
  const details = element('details');
  details.append(element('summary', '', summary));
  const form = element('form');
  const passphrase = passwordInput();
  const again = passwordInput();
  const old = passwordInput();
  const error = formError();
  if (current) form.append(field('Current passphrase', old));
  form.append(field(label, passphrase));
  if (repeat) form.append(field(`Repeat ${label.toLowerCase()}`, again));
  form.append(error, submitButton(summary));
  onSubmit(form, async () => {
    if (!isAcceptablePassphrase(passphrase.value)) {
      error.textContent = utf8Length(passphrase.value) > MAX_PASSPHRASE_BYTES
        ? 'Passphrase is too long. Use a shorter one.'
        : 'Use at least 12 characters, including something other than spaces.';
      return;
    }
    if (repeat && again.value !== passphrase.value) {
      error.textContent = PASSPHRASES_DIFFER;
      return;
    }
    /** @type {[string, string]} */
    const values = [passphrase.value, old.value];
    error.textContent = '';
    for (const node of [passphrase, again, old]) node.value = '';
    await action(...values);
  });
  details.append(form);
  return details;
}
