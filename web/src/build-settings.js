// Settings the page is built with, the same build settings the back end is
// compiled with, so that what the page names and what the back end does
// cannot drift apart: the update endpoint (the privacy text names its host)
// and who hosts it, and the DOI resolver (publication links point there; the
// back end opens that address). The build defines the names as constants;
// the page's unit tests set them as globals from the same settings. They are
// read on use, so a missing one fails where it is needed, with its name,
// instead of a made-up value taking its place.
/* global __ORVANE_UPDATE_ENDPOINT__, __ORVANE_UPDATE_HOSTED_BY__, __ORVANE_DOI_RESOLVER__ */

/**
 * @param {string | undefined} value
 * @param {string} name
 */
function required(value, name) {
  if (typeof value === 'string' && value.trim() !== '') return value;
  throw new Error(`${name} is not set: the page build defines it (web/CMakeLists.txt passes it to Vite), and the page's unit tests read it from the environment`);
}

/** The host (with a port only when it is not the default) of the update endpoint. */
export function updateHost() {
  const endpoint = typeof __ORVANE_UPDATE_ENDPOINT__ === 'undefined' ? undefined : __ORVANE_UPDATE_ENDPOINT__;
  return new URL(required(endpoint, 'ORVANE_UPDATE_ENDPOINT')).host;
}

/** The company that hosts the update endpoint. */
export function updateHostedBy() {
  const company = typeof __ORVANE_UPDATE_HOSTED_BY__ === 'undefined' ? undefined : __ORVANE_UPDATE_HOSTED_BY__;
  return required(company, 'ORVANE_UPDATE_HOSTED_BY');
}

/** The public DOI resolver's https origin, without a closing "/". */
export function doiResolver() {
  const origin = typeof __ORVANE_DOI_RESOLVER__ === 'undefined' ? undefined : __ORVANE_DOI_RESOLVER__;
  return required(origin, 'ORVANE_DOI_RESOLVER');
}
