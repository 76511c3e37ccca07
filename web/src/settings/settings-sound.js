// The "Reminders" section: turning the chimes on and off, a preview of a
// reminder, and the volume, tones and quiet hours behind a disclosure.
import { button, element, field, input, paragraph, select } from '../dom/index.js';
import { quietHoursForm } from './settings-quiet-hours.js';
import { disclosure, settingsSection, storePreference, withId } from './settings-section.js';

/** @typedef {import('../types.js').SettingsView} View */

const SOUND_FAILED = 'Cannot play sound. Check your device’s audio settings.';
const PREVIEW_FAILED = 'Audio preview is unavailable.';
// Turning sound on plays a sample; it must never startle, whatever the volume.
const SAMPLE_VOLUME_LIMIT = 0.2;
/** @type {Array<[string, string]>} */
const TONES = [['gentle-rise', 'Gentle rise'], ['gentle-fall', 'Gentle fall'], ['soft-bell', 'Soft bell']];
/** @type {Array<[string, 'eatingStartTone' | 'fastingStartTone']>} */
const TONE_ROWS = [['Eating starts', 'eatingStartTone'], ['Fasting starts', 'fastingStartTone']];

/** @param {Pick<View, 'store' | 'adapter'>} view */
function muteSound({ store, adapter }) {
  adapter.audio.stop();
  return storePreference(store, 'sound', { enabled: false });
}

/** @param {Omit<View, 'drafts'>} view */
async function toggleSound(view) {
  const { store, adapter, showMessage } = view;
  if (store.preferences.sound.enabled && adapter.audio.ready) return muteSound(view);
  // The web view starts audio only from a user gesture, such as this click.
  const enabled = await adapter.audio.enable();
  if (!enabled.ok) {
    showMessage(SOUND_FAILED);
    return false;
  }
  const { sound } = store.preferences;
  adapter.audio.preview(sound.eatingStartTone, Math.min(sound.volume, SAMPLE_VOLUME_LIMIT));
  return storePreference(store, 'sound', { enabled: true });
}

/** @param {Pick<View, 'store' | 'adapter'>} view */
async function previewReminder({ store, adapter }) {
  const detail = { id: 'preview', occurrenceId: 'preview', kind: 'eating-ending', atMs: Date.now() };
  window.dispatchEvent(new window.CustomEvent('clock-reminder', { detail }));
  if (!store.preferences.sound.enabled) return;
  if (!(await adapter.audio.enable()).ok) return;
  adapter.audio.preview('soft-bell', store.preferences.sound.volume);
}

/** @param {Omit<View, 'drafts'>} view */
function soundActions(view) {
  const { sound } = view.store.preferences;
  const ready = view.adapter.audio.ready;
  const actions = element('div', 'settings-actions');
  const toggle = button(sound.enabled && ready ? 'Mute sound' : 'Enable sound', () => toggleSound(view), 'button secondary');
  actions.append(withId(toggle, 'sound-toggle'));
  // It takes the focus when "Turn sound off" goes away.
  toggle.dataset.replaces = 'sound-off';
  // Stored as on, but this page load has no running audio yet.
  if (sound.enabled && !ready) actions.append(withId(button('Turn sound off', () => muteSound(view)), 'sound-off'));
  actions.append(button('Preview reminder', () => previewReminder(view)));
  return actions;
}

/** @param {Pick<View, 'store'>} view */
function volumeField({ store }) {
  const volume = withId(input('range'), 'volume');
  // The bounds first: a value set before them would be clamped to the defaults.
  Object.assign(volume, { min: '0', max: '0.6', step: '0.05' });
  volume.value = String(store.preferences.sound.volume);
  volume.addEventListener('change', () => {
    const chosen = Number(volume.value);
    if (Number.isFinite(chosen)) storePreference(store, 'sound', { volume: chosen });
  });
  return field('Chime volume', volume, 'Your system volume also affects loudness.');
}

/**
 * @param {Omit<View, 'drafts'>} view
 * @param {string} label
 * @param {'eatingStartTone' | 'fastingStartTone'} key
 */
function toneRow({ store, adapter, showMessage }, label, key) {
  const tone = withId(select(TONES, store.preferences.sound[key]), key);
  tone.addEventListener('change', () => storePreference(store, 'sound', { [key]: tone.value }));
  const preview = button(`Preview ${label.toLowerCase()}`, async () => {
    if (!(await adapter.audio.enable()).ok) {
      showMessage(PREVIEW_FAILED);
      return;
    }
    adapter.audio.preview(tone.value, store.preferences.sound.volume);
  }, 'button secondary');
  const row = element('div', 'tone-row');
  row.append(field(label, tone), preview);
  return row;
}

/** @param {View} view */
function soundDetails(view) {
  const details = disclosure('Sound and quiet hours');
  details.append(
    volumeField(view),
    ...TONE_ROWS.map(([label, key]) => toneRow(view, label, key)),
    paragraph('Quiet hours mute sounds and device notifications. In-app alerts stay visible. The one-hour alert uses a soft bell and is skipped for windows of an hour or less.', 'small muted'),
    quietHoursForm(view),
  );
  return details;
}

/** @param {View} view */
export function remindersSection(view) {
  const section = settingsSection('Reminders', 'Alerts when your eating window opens, has one hour left, and closes.');
  section.append(
    paragraph('For background alerts, turn on desktop notifications below. Reminders stop when you quit or your computer sleeps.', 'small muted'),
    soundActions(view),
    soundDetails(view),
  );
  return section;
}
