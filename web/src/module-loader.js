// The two modules the page loads on demand at start-up. Each import first
// links the files it needs that the document does not reference yet (its
// style sheet as a sheet, its scripts as module preloads), waits for the
// sheets, then runs the module; any failed file rejects the load.
const ON_DEMAND = {
  logging: () => import('./logging/index.js'),
  updates: () => import('./updates/index.js'),
};

/** @typedef {{logging: typeof import('./logging/index.js'), updates: typeof import('./updates/index.js')}} OnDemandModules */

/**
 * @template {keyof OnDemandModules} N
 * @param {N} name
 * @returns {Promise<OnDemandModules[N]>} the module's exports
 */
export function loadModule(name) {
  if (!Object.hasOwn(ON_DEMAND, name)) return Promise.reject(new Error(`No module named ${name}`));
  return /** @type {Promise<OnDemandModules[N]>} */ (ON_DEMAND[name]());
}
