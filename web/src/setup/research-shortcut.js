// The shortcut in the setup dialog's head that names the window the
// research panel covers and jumps to it.
import { button, element } from '../dom/index.js';

/**
 * "Research for your custom window", or "Research for 8-hour eating" for "16:8".
 * @param {string} windowId
 */
export function shortcutText(windowId) {
  if (windowId === 'custom') return 'Research for your custom window';
  return `Research for ${windowId.split(':')[1]}-hour eating`;
}

/**
 * @param {string} panelId the id of the research panel it controls
 * @param {() => void} onView
 */
export function researchShortcut(panelId, onView) {
  const shortcut = element('div', 'research-shortcut');
  const status = element('span', 'small');
  status.setAttribute('role', 'status');
  status.setAttribute('aria-atomic', 'true');
  const view = button('View research ↓', onView, 'text-button');
  view.setAttribute('aria-controls', panelId);
  shortcut.append(status, view);
  shortcut.hidden = true;

  return {
    element: shortcut,
    /** @param {string | null} windowId the window the panel shows, or none */
    show(windowId) {
      shortcut.hidden = windowId === null;
      status.textContent = windowId === null ? '' : shortcutText(windowId);
    },
  };
}

/**
 * Brings the panel heading to the top of the scrolling dialog, clear of its
 * sticky head; instantly when the user prefers reduced motion.
 * @param {HTMLElement} dialog
 * @param {HTMLElement} head
 * @param {HTMLElement} heading
 */
export function scrollToResearch(dialog, head, heading) {
  dialog.style.scrollPaddingTop = `${head.offsetHeight + 12}px`;
  heading.focus({ preventScroll: true });
  const reduced = matchMedia('(prefers-reduced-motion: reduce)').matches;
  heading.scrollIntoView({ block: 'start', behavior: reduced ? 'instant' : 'smooth' });
}
