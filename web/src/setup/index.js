// The schedule setup as the app shell opens it: on the catalog compiled into
// the page. Tests open `schedule-setup.js` on a catalog of their own.
import { researchCatalog, resultLabels } from '../research/catalog.js';
import { openScheduleSetup as openOnCatalog } from './schedule-setup.js';

const research = { catalog: researchCatalog, resultLabels };

/**
 * @param {Omit<import('./schedule-setup.js').ScheduleSetupOptions, 'research'>} options
 */
export function openScheduleSetup(options) {
  return openOnCatalog({ ...options, research });
}
