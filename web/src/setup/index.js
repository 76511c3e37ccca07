// The schedule setup as the app shell opens it: on the catalog compiled into
// the page. Tests open `schedule-setup.js` on a catalog of their own.
import { researchCatalog, resultLabels } from '../research/catalog.js';
import { openScheduleSetup as openOnCatalog } from './schedule-setup.js';

const research = { catalog: researchCatalog, resultLabels };

/**
 * @param {import('../types.js').Schedule | null} schedule the current schedule, or null for a first setup
 * @param {(schedule: import('../types.js').Schedule) => Promise<void>} apply
 * @param {() => void} safety opens the safety information
 * @param {(sourceKey: string) => Promise<void>} open opens a publication in the browser
 */
export function openScheduleSetup(schedule, apply, safety, open) {
  return openOnCatalog(schedule, apply, safety, open, research);
}
