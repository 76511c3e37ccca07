// The device's time zone as the page uses it. Built with the schemas
// (`schemas/index.js`) into the page's `device-time` module.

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
