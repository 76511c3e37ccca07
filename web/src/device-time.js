// The page's `device-time` module: the settings document's schemas and
// validators, the default preferences, the device's time zone, and the
// date-time and schema libraries the page's engines share.
export * from './schemas/library.js';
export * from './schemas/values.js';
export * from './schemas/records.js';
export * from './schemas/validators.js';

/** Offset names some engines report for UTC. */
const UTC_OFFSETS = new Set(['+00:00', '-00:00']);

/**
 * The time zone the web view's own date formatting resolves to. Anything but
 * a UTC offset is passed on as it is: a zone the page cannot use makes the
 * clock report that the time is unavailable.
 */
export function deviceTimeZone() {
  const zone = Intl.DateTimeFormat().resolvedOptions().timeZone;
  return UTC_OFFSETS.has(zone) ? 'UTC' : zone;
}
