// The in-page notice of a due reminder. It hides a minute after the
// reminder's time, on "Dismiss reminder" and on any settings change.
import { button, element, paragraph } from '../dom/index.js';
import { reminderText } from '../schedule/engine.js';

const SHOWN_MS = 60_000;

/** @param {HTMLElement} notice the shell's empty, hidden notice section */
export function createReminderNotice(notice) {
  let expiresAt = 0;
  const hide = () => {
    notice.hidden = true;
  };
  return {
    /** @param {{kind: import('../types.js').ReminderKind, atMs: number}} reminder */
    show(reminder) {
      const { title, body } = reminderText(reminder.kind);
      notice.replaceChildren(element('h2', '', title), paragraph(body), button('Dismiss reminder', hide, 'button secondary'));
      notice.hidden = false;
      expiresAt = reminder.atMs + SHOWN_MS;
    },
    hide,
    /**
     * Hides the notice once the page clock has reached its expiry.
     * @param {number} now
     */
    expire(now) {
      if (now >= expiresAt) hide();
    },
  };
}
