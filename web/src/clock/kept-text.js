// Texts with clock times in them. A time never splits from its AM/PM, nor
// from the "tomorrow" that belongs to it, and a range breaks only at its
// dash: each such part goes into a span that does not wrap. The characters
// stay as they are, so what tests and screen readers read does not change.
import { element } from '../dom/index.js';

/**
 * The nodes of `text`, each of `kept` (found in this order, an empty one
 * skipped) in a span of its own that does not wrap.
 * @param {string} text
 * @param {string[]} kept
 * @returns {(string | HTMLElement)[]}
 */
export function keptTogether(text, kept) {
  const nodes = [];
  let from = 0;
  for (const part of kept) {
    const at = part === '' ? -1 : text.indexOf(part, from);
    if (at < 0) continue;
    if (at > from) nodes.push(text.slice(from, at));
    nodes.push(element('span', 'kept-together', part));
    from = at + part.length;
  }
  if (from < text.length) nodes.push(text.slice(from));
  return nodes;
}

/**
 * Sets the text only when it differs, so an unchanged second causes no layout.
 * @param {HTMLElement} node
 * @param {string} text
 * @param {string[]} [kept] the parts that must not wrap
 */
export function setKeptText(node, text, kept = []) {
  if (node.textContent !== text) node.replaceChildren(...keptTogether(text, kept));
}
