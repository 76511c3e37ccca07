// Synthesises the chimes with Web Audio. The web view starts audio only after
// a user gesture, so the context is created by the first `enable`, which the
// views call from a click.
import { toneFor, toneNotes } from './tones.js';

const NOTE_SPACING_S = 0.28;
const ATTACK_S = 0.05;
const DECAY_END_S = 0.85;
const NOTE_LENGTH_S = 0.9;
const PEAK_GAIN = 0.16;
// An exponential ramp cannot reach 0; this is silent in practice.
const FLOOR_GAIN = 0.00001;
// Without an audio output some engines never settle `resume`; after this the
// context counts as not allowed to run.
const RESUME_LIMIT_MS = 3000;

/** @param {number} volume */
const clampVolume = (volume) => Math.min(1, Math.max(0, Number.isFinite(volume) ? volume : 0));

export class ChimeAudio {
  /** @param {{createContext?: () => AudioContext}} [options] */
  constructor({ createContext = () => new AudioContext() } = {}) {
    this.createContext = createContext;
    /** @type {AudioContext | null} */
    this.context = null;
    /** @type {Set<OscillatorNode>} */
    this.active = new Set();
  }

  get ready() {
    return this.context !== null && this.context.state === 'running';
  }

  /** @returns {Promise<{ok: true} | {ok: false, reason: 'denied' | 'unavailable'}>} */
  async enable() {
    try {
      this.context ??= this.createContext();
      /** @type {ReturnType<typeof setTimeout> | undefined} */
      let timer;
      const limit = new Promise((resolve) => { timer = setTimeout(resolve, RESUME_LIMIT_MS); });
      await Promise.race([this.context.resume(), limit]).finally(() => clearTimeout(timer));
    } catch {
      return { ok: false, reason: 'unavailable' };
    }
    return this.ready ? { ok: true } : { ok: false, reason: 'denied' };
  }

  /**
   * Plays a tone at a volume from 0 to 1, cutting off whatever sounds now.
   * @param {string} tone
   * @param {number} volume
   */
  preview(tone, volume) {
    if (!this.ready) return { ok: false, reason: 'denied' };
    this.stop();
    const peak = Math.max(FLOOR_GAIN, clampVolume(volume) * PEAK_GAIN);
    toneNotes(tone).forEach((frequency, index) => this.note(frequency, /** @type {AudioContext} */ (this.context).currentTime + index * NOTE_SPACING_S, peak));
    return { ok: true };
  }

  /**
   * Plays the chime of a due alert with the sound preferences.
   * @param {{kind: string}} reminder
   * @param {import('../types.js').Sound} sound
   */
  play(reminder, sound) {
    return this.preview(toneFor(reminder.kind, sound), sound.volume);
  }

  stop() {
    for (const oscillator of this.active) {
      try {
        oscillator.stop();
      } catch {
        // Already stopped, or never started.
      }
    }
    this.active.clear();
  }

  /**
   * @param {number} frequency
   * @param {number} startAt
   * @param {number} peak
   */
  note(frequency, startAt, peak) {
    const context = /** @type {AudioContext} */ (this.context);
    const oscillator = context.createOscillator();
    const gain = context.createGain();
    oscillator.type = 'sine';
    oscillator.frequency.value = frequency;
    gain.gain.setValueAtTime(0, startAt);
    gain.gain.linearRampToValueAtTime(peak, startAt + ATTACK_S);
    gain.gain.exponentialRampToValueAtTime(FLOOR_GAIN, startAt + DECAY_END_S);
    oscillator.connect(gain);
    gain.connect(context.destination);
    oscillator.addEventListener('ended', () => {
      this.active.delete(oscillator);
      oscillator.disconnect();
      gain.disconnect();
    });
    this.active.add(oscillator);
    oscillator.start(startAt);
    oscillator.stop(startAt + NOTE_LENGTH_S);
  }
}
