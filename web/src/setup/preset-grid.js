// The grid of preset window lengths: toggle buttons, drawn in the order the
// research filter gives, each with a line on how much research covers it.
import { button, element } from '../dom/index.js';
import { schedulePresets } from '../schedule/presets.js';

/** @param {(presetId: string) => void} onChoose */
export function presetGrid(onChoose) {
  const grid = element('div', 'preset-grid');
  /** @type {Map<string, {tile: HTMLButtonElement, evidence: HTMLSpanElement}>} */
  const tiles = new Map(schedulePresets.map((preset) => {
    const tile = button('', () => onChoose(preset.id), 'preset');
    const evidence = element('span', 'preset-evidence');
    tile.append(element('strong', '', `${preset.eatingMinutes / 60} hours`), element('span', '', preset.id), evidence);
    tile.setAttribute('aria-pressed', 'false');
    return [preset.id, { tile, evidence }];
  }));

  return {
    element: grid,
    /**
     * Shows exactly these presets, in this order.
     * @param {ReadonlyArray<{id: string}>} presets
     * @param {(presetId: string) => string} evidenceOf
     */
    draw(presets, evidenceOf) {
      grid.replaceChildren(...presets.map(({ id }) => {
        const { tile, evidence } = /** @type {{tile: HTMLButtonElement, evidence: HTMLSpanElement}} */ (tiles.get(id));
        evidence.textContent = evidenceOf(id);
        return tile;
      }));
    },
    /** @param {string | null} windowId */
    markPressed(windowId) {
      for (const [id, { tile }] of tiles) tile.setAttribute('aria-pressed', String(id === windowId));
    },
  };
}
