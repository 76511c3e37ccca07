// Dates and times in the web view's default locale. Building an
// Intl.DateTimeFormat is the costly part of formatting (about a millisecond
// in the web view, against microseconds for a format with a built one), so
// there is one per set of options, kept for the life of the page. The sets
// are few: the clock's, and one per zone the private log's records name.
const formats = new Map();

/**
 * The shared format for these options, or null when the locale's formatting
 * refuses them (a zone it does not know); a refusal is remembered too.
 * @param {Intl.DateTimeFormatOptions} options
 */
export function dateTimeFormat(options) {
  const key = JSON.stringify(options);
  if (!formats.has(key)) {
    let format = null;
    try {
      format = new Intl.DateTimeFormat(undefined, options);
    } catch {
      // Remembered as refused.
    }
    formats.set(key, format);
  }
  return formats.get(key);
}

/**
 * `ms` written with the options in `timeZone`; a zone the locale's
 * formatting does not know gives way to the web view's own zone.
 * @param {number} ms
 * @param {Intl.DateTimeFormatOptions} options
 * @param {string} timeZone
 */
export function formatInZone(ms, options, timeZone) {
  return (dateTimeFormat({ ...options, timeZone }) ?? dateTimeFormat(options)).format(ms);
}
