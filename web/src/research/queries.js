// Pure questions asked of a research catalog: which findings and publications
// cover a window, which goals a window informs, and the order in which the
// presets are offered for a set of goals.
import { schedulePresets } from '../schedule/presets.js';

/**
 * @typedef {{source: string, locator: string}} Reference
 * @typedef {{windows: string[], goals: string[], result: string, text: string, references: Reference[]}} Finding
 * @typedef {Finding & {id: string}} ListedFinding
 * @typedef {{citation: string, title: string, doi: string, context: string, finding: string,
 *   limitation: string, verification: {date: string, access: string, locator: string}}} Source
 * @typedef {{intro: string, overview: string[], limits: string}} WindowEntry
 * @typedef {{id: string, title: string, result: string, text: string, limits: string, references: Reference[]}} Topic
 * @typedef {{
 *   reviewedOn: string,
 *   sources: Record<string, Source>,
 *   windows: Record<string, WindowEntry>,
 *   goals: Record<string, string>,
 *   findings: Record<string, Finding>,
 *   general: {text: string, source: string, locator: string},
 *   exerciseAndFood: {intro: string, topics: Topic[], limits: string},
 * }} ResearchCatalog
 * @typedef {typeof schedulePresets[number]} SchedulePreset
 * @typedef {{catalog: ResearchCatalog, resultLabels: Record<string, string>}} Research
 *   a catalog and the labels of its result ids, as the panels draw them
 */

const HBA1C = /\bHbA1c\b/;
const HBA1C_EXPLAINED = 'HbA1c (a measure of average blood sugar over about three months)';

/**
 * Spells out what HbA1c measures where the whole word first appears; once is enough for a reader.
 * @param {string} text
 */
export function expandHbA1c(text) {
  return text.replace(HBA1C, HBA1C_EXPLAINED);
}

/**
 * The preset with exactly that eating length, else "custom".
 * @param {number} eatingMinutes
 * @returns {string}
 */
export function presetIdFor(eatingMinutes) {
  return schedulePresets.find((preset) => preset.eatingMinutes === eatingMinutes)?.id ?? 'custom';
}

/**
 * The distinct source keys of some references, in order of first mention.
 * @param {Reference[]} references
 */
export function distinctSources(references) {
  return [...new Set(references.map((reference) => reference.source))];
}

/**
 * The catalog's queries, bound to one catalog.
 * @param {ResearchCatalog} catalog
 */
export function catalogQueries(catalog) {
  const allFindings = Object.entries(catalog.findings).map(([id, finding]) => ({ id, ...finding }));
  /**
   * @param {string[] | null | undefined} goals
   * @returns {goals is string[]}
   */
  const hasAny = (goals) => Array.isArray(goals) && goals.length > 0;

  /**
   * The findings of a window in catalog order; with goals, only those that
   * inform at least one of them.
   * @param {string} windowId
   * @param {string[] | null} [goals]
   * @returns {ListedFinding[]}
   */
  function findingsFor(windowId, goals = null) {
    return allFindings.filter((finding) => finding.windows.includes(windowId)
      && (!hasAny(goals) || finding.goals.some((goal) => goals.includes(goal))));
  }

  /**
   * @param {string} windowId
   * @returns {string[]} the source keys the window's findings cite, each once
   */
  function publicationsFor(windowId) {
    return distinctSources(findingsFor(windowId).flatMap((finding) => finding.references));
  }

  /**
   * @param {string} windowId
   * @param {string[]} goals
   * @returns {string[]} the given goals, in their order, that the window has findings for
   */
  function matchedGoals(windowId, goals) {
    return goals.filter((goal) => findingsFor(windowId, [goal]).length > 0);
  }

  /**
   * The presets to offer: all of them without goals, else those matching a
   * goal; more matched goals first, then more publications, then longer
   * eating windows. The sort is stable, so full ties keep the table order.
   * @param {string[]} goals
   * @returns {SchedulePreset[]}
   */
  function windowsForGoals(goals = []) {
    const ranked = schedulePresets.map((preset) => ({
      preset,
      matched: matchedGoals(preset.id, goals).length,
      publications: publicationsFor(preset.id).length,
    }));
    return ranked
      .filter((entry) => goals.length === 0 || entry.matched > 0)
      .sort((a, b) => b.matched - a.matched
        || b.publications - a.publications
        || b.preset.eatingMinutes - a.preset.eatingMinutes)
      .map((entry) => entry.preset);
  }

  /** @param {string} windowId */
  function coverageLabel(windowId) {
    const count = publicationsFor(windowId).length;
    if (count === 0) return 'No specific summary';
    return `${count} cited publication${count === 1 ? '' : 's'}`;
  }

  return { findingsFor, publicationsFor, presetIdFor, matchedGoals, windowsForGoals, coverageLabel, expandHbA1c };
}
