// The three-note chimes, in Hz. An unknown tone plays the bell.
/** @type {Record<string, number[]>} */
const TONES = {
  'gentle-rise': [392, 493.88, 587.33],
  'gentle-fall': [587.33, 493.88, 392],
  'soft-bell': [523.25, 659.25, 523.25],
};

/** @param {string} tone */
export function toneNotes(tone) {
  return Object.hasOwn(TONES, tone) ? TONES[tone] : TONES['soft-bell'];
}

/**
 * The tone of an alert: the bell before the window closes, the chosen tones otherwise.
 * @param {string} kind
 * @param {import('../types.js').Sound} sound
 */
export function toneFor(kind, sound) {
  if (kind === 'eating-ending') return 'soft-bell';
  return kind === 'eating-start' ? sound.eatingStartTone : sound.fastingStartTone;
}
