// The records of the settings document and of the settings backup. Every
// object is strict (an unknown key is refused at any depth), and a parse
// answers a new value whose keys follow the order written here; backup files
// get their key order from it.
import { z } from './library.js';
import { ClockTime, EpochMs, Identifier, TimeZoneName } from './values.js';

export const MAX_SESSIONS = 1000;

const TONES = ['gentle-rise', 'gentle-fall', 'soft-bell'];

export const Schedule = z
  .strictObject({
    schemaVersion: z.literal(1),
    eatingStart: ClockTime,
    eatingEnd: ClockTime,
    timeZonePolicy: z.literal('follow-device'),
    enabled: z.boolean(),
  })
  .refine((schedule) => schedule.eatingStart !== schedule.eatingEnd);

export const Display = z.strictObject({
  timeFormat: z.enum(['system', '12-hour', '24-hour']),
  theme: z.enum(['system', 'light', 'dark']),
});

export const Quiet = z
  .strictObject({ start: ClockTime, end: ClockTime })
  .refine((quiet) => quiet.start !== quiet.end);

export const Sound = z.strictObject({
  enabled: z.boolean(),
  volume: z.number().min(0).max(1),
  eatingStartTone: z.enum(TONES),
  fastingStartTone: z.enum(TONES),
  quietHours: Quiet.nullable(),
});

export const Choices = z
  .strictObject({ rememberSettings: z.boolean(), historyEnabled: z.boolean() })
  .refine((choices) => choices.rememberSettings || !choices.historyEnabled);

export const Preferences = z.strictObject({
  schemaVersion: z.literal(1),
  schedule: Schedule.nullable(),
  lastKnownTimeZone: TimeZoneName.nullable(),
  display: Display,
  sound: Sound,
  storage: Choices,
});

const sessionKeys = {
  schemaVersion: z.literal(1),
  id: Identifier,
  startedAtMs: EpochMs,
  timeZone: TimeZoneName,
  scheduleSnapshot: Schedule,
};

/** A session still running: it has no `endedAtMs` key at all, not even null. */
export const RecordingSession = z.strictObject({
  ...sessionKeys,
  status: z.literal('recording'),
});

export const EndedSession = z
  .strictObject({
    ...sessionKeys,
    status: z.literal('ended'),
    endedAtMs: EpochMs,
  })
  .refine((session) => session.endedAtMs > session.startedAtMs);

export const Session = z.union([RecordingSession, EndedSession]);

/**
 * Whether the sessions can form one history: their ids are pairwise different
 * texts, and in order of start every session but the last has ended, no later
 * than the next one starts.
 * @param {Array<import('../types.js').Session>} sessions
 */
export function sessionsConsistent(sessions) {
  if (new Set(sessions.map((session) => session.id)).size !== sessions.length) return false;
  // Array sort is stable, so sessions with equal starts keep their order.
  const byStart = [...sessions].sort((a, b) => a.startedAtMs - b.startedAtMs);
  return byStart.every((session, index) => {
    const next = byStart[index + 1];
    if (next === undefined) return true;
    return session.status === 'ended' && session.endedAtMs <= next.startedAtMs;
  });
}

export const Data = z
  .strictObject({
    schemaVersion: z.literal(1),
    preferences: Preferences,
    sessions: z.array(Session).max(MAX_SESSIONS),
  })
  .refine(({ preferences: { storage }, sessions }) =>
    storage.rememberSettings && (storage.historyEnabled || sessions.length === 0))
  .refine(({ sessions }) => sessionsConsistent(sessions));

export const BackupSettings = z.strictObject({
  schedule: Schedule.nullable(),
  lastKnownTimeZone: TimeZoneName.nullable(),
  display: Display,
  sound: Sound,
});

const backupKeys = {
  format: z.literal('orvane-backup'),
  schemaVersion: z.literal(1),
  createdAtMs: EpochMs,
  settings: BackupSettings,
};

export const SettingsOnlyBackup = z.strictObject({
  ...backupKeys,
  kind: z.literal('settings'),
});

export const HistoryBackup = z
  .strictObject({
    ...backupKeys,
    kind: z.literal('settings-and-history'),
    sessions: z.array(EndedSession).max(MAX_SESSIONS),
  })
  .refine(({ createdAtMs, sessions }) =>
    sessionsConsistent(sessions) && sessions.every((session) => session.endedAtMs <= createdAtMs));

export const SettingsBackup = z.union([SettingsOnlyBackup, HistoryBackup]);

/**
 * Fresh default preferences; every call answers a new value.
 * @returns {import('../types.js').Preferences}
 */
export function defaultPreferences() {
  return {
    schemaVersion: 1,
    schedule: null,
    lastKnownTimeZone: null,
    display: { timeFormat: '12-hour', theme: 'system' },
    sound: {
      enabled: false,
      volume: 0.2,
      eatingStartTone: 'gentle-rise',
      fastingStartTone: 'gentle-fall',
      quietHours: null,
    },
    storage: { rememberSettings: true, historyEnabled: false },
  };
}
