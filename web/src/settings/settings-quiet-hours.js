// The quiet-hours form: two clock times that must differ, stored together,
// and a way to remove them.
import { Quiet } from '../schemas/index.js';
import { button, element, field, input, paragraph } from '../dom/index.js';
import { storePreference, withId } from './settings-section.js';

const UNSET = { start: '22:00', end: '07:00' };
const INVALID = 'Choose different start and end times.';
const DRAFT = 'quiet-hours';

/** @param {Pick<import('../types.js').SettingsView, 'store' | 'drafts'>} view */
export function quietHoursForm({ store, drafts }) {
  const stored = store.preferences.sound.quietHours;
  // Times typed but not saved outlast a rebuild for another reason.
  const shown = drafts.get(DRAFT) ?? stored ?? UNSET;
  const start = withId(input('time', shown.start), 'quiet-hours-start');
  const end = withId(input('time', shown.end), 'quiet-hours-end');
  const keepDraft = () => drafts.set(DRAFT, { start: start.value, end: end.value });
  start.addEventListener('input', keepDraft);
  end.addEventListener('input', keepDraft);
  const times = element('div', 'time-fields');
  times.append(field('Quiet hours start', start), field('Quiet hours end', end));

  const error = paragraph('', 'error');
  error.setAttribute('role', 'alert');
  const save = withId(button('Save quiet hours', null, 'button secondary'), 'save-quiet-hours');
  save.type = 'submit';
  // It takes the focus when "Remove quiet hours" goes away.
  save.dataset.replaces = 'remove-quiet-hours';

  const form = element('form');
  // The page words every refusal itself, an empty time included.
  form.noValidate = true;
  form.append(times, error, save);
  if (stored) {
    form.append(withId(button('Remove quiet hours', () => {
      drafts.delete(DRAFT);
      storePreference(store, 'sound', { quietHours: null });
    }, 'text-button'), 'remove-quiet-hours'));
  }
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    const chosen = Quiet.safeParse({ start: start.value, end: end.value });
    if (!chosen.success) {
      error.textContent = INVALID;
      return;
    }
    error.textContent = '';
    drafts.delete(DRAFT);
    storePreference(store, 'sound', { quietHours: chosen.data });
  });
  return form;
}
