// The frame both information dialogs share: a fresh modal dialog on every
// opening, closed by "Back to clock" as by its close button or Escape.
import { button, createDialog, element, paragraph } from '../dom/index.js';

/**
 * A section heading and its paragraph.
 * @param {string} heading
 * @param {string} text
 */
export const headed = (heading, text) => [element('h3', '', heading), paragraph(text)];

/**
 * @param {string} title
 * @param {Node[]} content the dialog's body, in order
 */
export function openInfoDialog(title, content) {
  const { dialog, close, show } = createDialog(title);
  dialog.append(...content, button('Back to clock', close));
  show();
}
