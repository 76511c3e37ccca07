// The page's test of a passphrase before it is sent. The back end's rule
// decides; it trims with the Unicode White_Space set, the page with its own
// string trim, so a passphrase blank under only one of the two passes one side.

export const MAX_PASSPHRASE_BYTES = 1024;
const MIN_CODE_POINTS = 12;

/**
 * The passphrase's length in UTF-8 bytes.
 * @param {string} text
 */
export const utf8Length = (text) => new TextEncoder().encode(text).length;

/** @param {string} text */
export function isAcceptablePassphrase(text) {
  if (typeof text !== 'string') return false;
  return [...text].length >= MIN_CODE_POINTS && utf8Length(text) <= MAX_PASSPHRASE_BYTES && text.trim() !== '';
}
