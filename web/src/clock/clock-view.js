// The clock view: the dial, the phase with its countdown, the schedule card
// and the sound and saving strip. The shell rebuilds it on every store change
// and navigation; in between only its refresh, once a second, touches it: it
// works the clock out once a minute and writes to the document only what
// changed, so an idle clock costs little.
import { button, element, formatMinutes, paragraph, withId } from '../dom/index.js';
import { endsNextDay, windowDurations } from '../schedule/engine.js';
import { buildDial } from './dial.js';
import { CLOCK_CHANGE_NOTE, SAVING_TEXTS, soundTexts } from './clock-texts.js';
import { createClockReader } from './clock-reading.js';
import { exampleSchedule } from './example-schedule.js';
import { keptTogether, setKeptText as setText } from './kept-text.js';
import { formatClockTime, readableZone } from './time-format.js';

const SOUND_UNAVAILABLE = 'Sound is unavailable. Check your device’s audio settings.';

/**
 * @typedef {Parameters<typeof renderClockView>[0]} ClockShell
 * @typedef {import('../types.js').Schedule} Schedule
 */

/**
 * @param {import('../settings/store.js').SettingsStore} store
 * @param {boolean} enabled
 */
function setSound(store, enabled) {
  return store.update((preferences) => ({ ...preferences, sound: { ...preferences.sound, enabled } }));
}

/**
 * @param {ClockShell} shell
 * @param {Schedule} shown
 * @param {boolean} stored
 * @param {import('../types.js').TimeFormat} timeFormat
 */
function scheduleCard({ store, adapter, editSchedule }, shown, stored, timeFormat) {
  const card = element('section', 'schedule-card');
  card.append(paragraph(stored ? 'YOUR DAILY WINDOW' : 'EXAMPLE SCHEDULE', 'eyebrow'));
  if (!stored) card.append(paragraph('Example only. Set your own times to begin.', 'example-note'));
  const [start, end] = [formatClockTime(shown.eatingStart, timeFormat), formatClockTime(shown.eatingEnd, timeFormat)];
  const times = element('h2', 'window-times');
  times.append(...keptTogether(`${start} \u2014 ${end}`, [start, end]));
  card.append(times);
  if (endsNextDay(shown)) card.append(paragraph('Ends the next day', 'small muted'));
  const { eatingMinutes, fastingMinutes } = windowDurations(shown);
  card.append(paragraph(`${formatMinutes(eatingMinutes)} eating \u00b7 ${formatMinutes(fastingMinutes)} fasting`, 'window-duration'));

  const nextLabel = paragraph('', 'muted small');
  const nextValue = paragraph('', 'next-time');
  const nextChange = element('div', 'next-change');
  nextChange.append(nextLabel, nextValue);

  const actions = element('div', 'clock-actions');
  const edit = button(stored ? 'Edit window' : 'Set my window', () => editSchedule(), 'button primary');
  edit.dataset.action = 'edit';
  actions.append(edit);
  if (stored) {
    actions.append(withId(button(shown.enabled ? 'Pause schedule' : 'Resume schedule', () => {
      adapter.resetReminders();
      store.update((preferences) => ({
        // The toggle exists only while a schedule is stored.
        ...preferences, schedule: { .../** @type {Schedule} */ (preferences.schedule), enabled: !(/** @type {Schedule} */ (preferences.schedule)).enabled },
      }));
    }, 'button secondary'), 'schedule-toggle'));
  }

  const zoneLabel = paragraph('', 'zone-label');
  const clockChange = paragraph('', 'small muted');
  clockChange.hidden = true;
  card.append(nextChange, actions, zoneLabel, clockChange);
  return { card, nextLabel, nextValue, zoneLabel, clockChange };
}

/**
 * @param {ClockShell} shell
 * @param {import('../types.js').Preferences} preferences
 */
function utilityStrip({ store, adapter, showMessage, navigate }, preferences) {
  const { audio } = adapter;
  const soundLabel = element('span', 'utility-label');
  const soundButton = button('', async () => {
    const { sound } = store.preferences;
    if (sound.enabled && audio.ready) {
      audio.stop();
      await setSound(store, false);
      return;
    }
    const enabled = await audio.enable();
    if (!enabled.ok) {
      showMessage(SOUND_UNAVAILABLE);
      return;
    }
    audio.preview(sound.eatingStartTone, Math.min(0.2, sound.volume));
    await setSound(store, true);
  }, 'text-button');
  withId(soundButton, 'clock-sound');
  // It takes the focus when "Turn sound off" goes away.
  soundButton.dataset.replaces = 'clock-sound-off';
  const soundItem = element('div', 'utility-item');
  soundItem.append(soundLabel, soundButton);
  if (preferences.sound.enabled && !audio.ready) {
    soundItem.append(withId(button('Turn sound off', () => {
      audio.stop();
      setSound(store, false);
    }, 'text-button'), 'clock-sound-off'));
  }

  const savingItem = element('div', 'utility-item');
  savingItem.append(element('span', 'utility-label', SAVING_TEXTS[store.saving] ?? ''));
  if (store.saving === 'failed' || store.saving === 'protected') {
    savingItem.append(button('Review saving', () => navigate('settings'), 'text-button'));
  }

  const strip = element('div', 'utility-strip');
  strip.append(soundItem, savingItem);
  return { strip, soundLabel, soundButton };
}

/** @param {ClockShell['wall']} wall */
function wallButtons(wall) {
  const dim = button(wall.dimmed() ? 'Restore brightness' : 'Dim clock', () => {
    dim.textContent = wall.toggleDim() ? 'Restore brightness' : 'Dim clock';
  }, 'button dim-wall');
  // The ids keep the focus on these across a rebuild of the view.
  return [
    withId(button('\u26f6 Full-screen clock', () => wall.toggle(), 'text-button fullscreen-button'), 'full-screen-clock'),
    withId(button('Exit clock view', () => wall.exit(), 'button exit-wall'), 'exit-clock-view'),
    withId(dim, 'dim-clock'),
  ];
}

function clockFace() {
  const dialHolder = element('div', 'dial-graphic');
  const centre = element('div', 'dial-center');
  const texts = {
    phase: paragraph('', 'phase-label'),
    countdown: paragraph('', 'countdown'),
    below: paragraph('', 'countdown-sub'),
    now: paragraph('', 'current-time'),
  };
  centre.append(texts.phase, texts.countdown, texts.below, texts.now);
  const wrap = element('div', 'dial-wrap');
  wrap.append(dialHolder, centre);
  const legend = element('div', 'legend');
  legend.append(element('span', 'legend-eating', 'Eating window'), element('span', 'legend-fasting', 'Fasting window'));
  const face = element('section', 'clock-face');
  face.setAttribute('aria-label', '24-hour schedule clock');
  face.append(wrap, legend);
  return { face, dialHolder, texts };
}

/**
 * Builds the clock view, installs its refresh as the shell's clock refresh
 * and runs it once.
 * @param {object} shell
 * @param {import('../settings/store.js').SettingsStore} shell.store
 * @param {import('../types.js').PlatformAdapter} shell.adapter the platform adapter (`audio`, `resetReminders`)
 * @param {() => string} shell.zone the current zone
 * @param {() => number} shell.now the page's clock
 * @param {() => void} shell.editSchedule
 * @param {(text: string) => void} shell.showMessage
 * @param {(view: string) => void} shell.navigate
 * @param {(refresh: () => void) => void} shell.setClockRefresh
 * @param {{toggle: () => void, exit: () => void, toggleDim: () => boolean, dimmed: () => boolean}} shell.wall
 * @returns {HTMLElement}
 */
export function renderClockView(shell) {
  const { store, adapter } = shell;
  const preferences = store.preferences;
  const stored = preferences.schedule !== null;
  const shown = preferences.schedule ?? exampleSchedule;
  const timeFormat = preferences.display.timeFormat;
  const shownText = JSON.stringify(shown);

  const view = element('div', stored ? 'clock-view' : 'clock-view is-example');
  view.append(element('h1', 'visually-hidden', 'Orvane'));
  const { face, dialHolder, texts } = clockFace();
  const card = scheduleCard(shell, shown, stored, timeFormat);
  const layout = element('div', 'clock-layout');
  layout.append(face, card.card);
  const utility = utilityStrip(shell, preferences);
  view.append(layout, utility.strip);
  if (stored && preferences.sound.enabled) {
    view.append(paragraph('For sounds, keep the clock open. Turn on background alerts in Settings.', 'reminder-hint small muted'));
  }
  view.append(...wallButtons(shell.wall));

  const readClock = createClockReader(preferences.schedule, timeFormat);
  let dialKey = '';
  function refresh() {
    const now = shell.now();
    const zone = shell.zone();
    const { localTime, nowText, nowTime, phase } = readClock(now, zone);

    const key = `${localTime}|${timeFormat}|${shownText}`;
    if (localTime !== null && key !== dialKey) {
      dialKey = key;
      dialHolder.replaceChildren(buildDial(shown, localTime, timeFormat));
    }
    setText(texts.now, nowText, [nowTime]);

    setText(texts.phase, phase.phase);
    setText(texts.countdown, phase.countdown);
    const at = phase.at === undefined ? [] : [phase.at];
    setText(texts.below, phase.below, at);
    setText(card.nextLabel, phase.nextLabel);
    setText(card.nextValue, phase.nextValue, at);
    if (stored && phase.clockChange !== undefined) {
      setText(card.clockChange, phase.clockChange ? CLOCK_CHANGE_NOTE : '');
      card.clockChange.hidden = !phase.clockChange;
    }

    setText(card.zoneLabel, `${readableZone(zone)} \u00b7 follows your device`);
    const sound = soundTexts(preferences.sound, adapter.audio.ready, localTime, timeFormat);
    setText(utility.soundLabel, sound.label, sound.until === undefined ? [] : [sound.until]);
    setText(utility.soundButton, sound.action);
  }

  shell.setClockRefresh(refresh);
  refresh();
  return view;
}
