// The shapes the page's modules hand each other and get from the back end,
// for the type check only: this module holds no code.

/**
 * Runs a back-end command; resolves with its JSON result, rejects with its error text.
 * @typedef {(name: string, args?: object) => Promise<unknown>} Invoke
 */

/**
 * The desktop shell's bridge, `window.__orvane_shell`.
 * @typedef {object} ShellBridge
 * @property {(name: string, args: object) => Promise<unknown>} invoke rejects with the error text
 * @property {(callback: (event: BackEndEvent) => void, once?: boolean) => number} addCallback
 * @property {(id: number) => void} [removeCallback]
 */

/**
 * An event of the back end, as the bridge hands it to a listener.
 * @typedef {{event: string, id: number, payload: unknown}} BackEndEvent
 */

/**
 * The desktop options, as `desktop_options` answers them.
 * @typedef {{background: boolean, notifications: boolean, autostart: boolean}} DesktopOptions
 */

/**
 * The answer of a state command: the document's revision and the stored
 * document, or null when nothing is stored.
 * @typedef {{revision: string, data: StoredDocument | null}} StateSnapshot
 */

/**
 * What the settings store gets from a state command: the snapshot, or one of
 * the codes it has words for.
 * @typedef {{ok: true, value: StateSnapshot} | {ok: false, reason: string}} StateResult
 */

/**
 * The settings document and its parts, as the page's schemas read them.
 * @typedef {import('zod').infer<typeof import('./schemas/records.js').Data>} StoredDocument
 * @typedef {import('zod').infer<typeof import('./schemas/records.js').Preferences>} Preferences
 * @typedef {import('zod').infer<typeof import('./schemas/records.js').Schedule>} Schedule
 * @typedef {import('zod').infer<typeof import('./schemas/records.js').Sound>} Sound
 * @typedef {import('zod').infer<typeof import('./schemas/records.js').Quiet>} QuietHours
 * @typedef {import('zod').infer<typeof import('./schemas/records.js').Session>} Session
 * @typedef {import('zod').infer<typeof import('./schemas/records.js').SettingsBackup>} SettingsBackup
 */

/**
 * The schedule engine's answers: one date's eating window as real instants,
 * an alert at one of its ends, and where the clock stands now.
 * @typedef {'none' | 'earlier-overlap' | 'shifted-forward'} Adjustment
 * @typedef {{id: string, localStartDate: string, timeZone: string, startsAtMs: number, endsAtMs: number,
 *   nominalMinutes: number, actualDurationMs: number, adjustments: {start: Adjustment, end: Adjustment}}} Occurrence
 * @typedef {{ok: true, occurrence: Occurrence} | {ok: false, reason: string}} OccurrenceResult
 * @typedef {'eating-start' | 'eating-ending' | 'fasting-start'} ReminderKind
 * @typedef {{id: string, occurrenceId: string, kind: ReminderKind, atMs: number}} Transition
 * @typedef {{eatingMinutes: number, fastingMinutes: number}} WindowDurations
 * @typedef {{status: 'running', phase: 'eating' | 'fasting', timeZone: string, nominal: WindowDurations,
 *   window: {startsAtMs: number, endsAtMs: number, elapsedMs: number, remainingMs: number, actualDurationMs: number},
 *   previousTransition: Transition, nextTransition: Transition, eatingOccurrence: Occurrence}} RunningStatus
 * @typedef {{status: 'time-unavailable'} | {status: 'example'} | {status: 'conflict', reason: string}
 *   | {status: 'paused', nominal: WindowDurations} | RunningStatus} ClockStatus
 */

/**
 * How the clock writes times, and the clock view's five phase texts (and
 * for a running clock the next change's time, kept from wrapping, and
 * whether the clock-change note shows).
 * @typedef {'system' | '12-hour' | '24-hour'} TimeFormat
 * @typedef {{phase: string, countdown: string, below: string, nextLabel: string, nextValue: string,
 *   at?: string, clockChange?: boolean}} PhaseTexts
 */

/**
 * The back end's update status, from `desktop_update` and each
 * "desktop-update-state" event.
 * @typedef {object} UpdateStatus
 * @property {string} phase one of the phases the dialog has a line for
 * @property {string} currentVersion
 * @property {string | null} version
 * @property {string | null} notes
 * @property {string | null} token
 * @property {number} downloaded
 * @property {number | null} total
 * @property {string | null} error
 */

/**
 * A private-log document, each record read by the page's rules.
 * @typedef {{schemaVersion: 3, dailySessions: LogSession[], fastingSessions: LogSession[], entries: LogEntry[],
 *   dailyLogs: DailyLog[]}} LogDocument
 * @typedef {{schemaVersion: 1, id: string, startedAtMs: number, timeZone: string, scheduleSnapshot?: Schedule}
 *   & ({status: 'recording'} | {status: 'ended', endedAtMs: number})} LogSession
 * @typedef {'daily-window' | 'fasting-session'} LogMode
 * @typedef {{schemaVersion: 2, id: string, mode: LogMode, session: {kind: LogMode, id: string} | null,
 *   recordedAtMs: number, timeZone: string}} EntryBase
 * @typedef {EntryBase & ({kind: 'weight', value: number, unit: string} | {kind: 'note', text: string})} LogEntry
 * @typedef {{id: string, date: string, timeZone: string, weight: {value: number, unit: string} | null, followedPlan: boolean | null}} DailyLog
 * @typedef {{token: string, sessions: number, entries: number, expired: number, active: boolean}} RestorePreview
 */

/**
 * A reply of `logging_request` that passed the page's rules: a closed vault,
 * or an unlocked one with its records (and after an export its archive,
 * after a restore preview the preview).
 * @typedef {{state: 'off' | 'locked', revision: string, records: null, lease: null}} ClosedReply
 * @typedef {{state: 'unlocked', revision: string, records: LogDocument, lease: string,
 *   backup?: string, preview?: RestorePreview}} UnlockedReply
 * @typedef {ClosedReply | UnlockedReply} LoggingReply
 */

/**
 * The tracker model's snapshot: the last accepted reply without its archive.
 * @typedef {ClosedReply | UnlockedSnapshot} TrackerSnapshot
 * @typedef {Omit<UnlockedReply, 'backup'>} UnlockedSnapshot
 */

/**
 * The private log's commands, as the tracker model calls them.
 * @typedef {object} TrackerPort
 * @property {(request: object) => Promise<unknown>} request
 * @property {() => Promise<string | null>} [readBackup]
 * @property {(text: string) => Promise<boolean>} [saveBackup]
 * @property {(secret: string) => Promise<string | null>} [convertLegacy]
 */

/**
 * The tracker's handle for the rest of the page.
 * @typedef {{open: () => void, prepareUpdate: () => Promise<boolean>, prepareReset: () => Promise<boolean>}} TrackerHandle
 */

/**
 * What the settings view's sections share: the store, the adapter, the
 * shell's status line and the times typed but not saved, which the shell
 * keeps across rebuilds of the view.
 * @typedef {object} SettingsView
 * @property {import('./settings/store.js').SettingsStore} store
 * @property {PlatformAdapter} adapter
 * @property {(text: string) => void} showMessage
 * @property {Drafts} drafts
 * @typedef {Map<string, {start: string, end: string}>} Drafts
 */

/**
 * What the views reach the back end and the chimes through.
 * @typedef {object} PlatformAdapter
 * @property {'desktop'} surface
 * @property {import('./chimes/chime-audio.js').ChimeAudio} audio
 * @property {(publicationId: string) => Promise<void>} openPublication
 * @property {() => Promise<boolean>} resetReminders
 * @property {(current: Preferences, at: number, zone: string) => void} tick
 * @property {(contents: string) => Promise<unknown>} saveFile
 * @property {() => Promise<unknown>} readFile
 * @property {() => Promise<void>} fullScreen
 * @property {() => Promise<unknown>} exitFullScreen
 * @property {DesktopAdapter} desktop
 * @property {TrackerHandle | null} logging the tracker, once its module has loaded
 */

/**
 * @typedef {object} DesktopAdapter
 * @property {DesktopOptions} options
 * @property {(next: DesktopOptions) => Promise<boolean | 'no-notification-service'>} update
 * @property {() => Promise<unknown>} quit
 * @property {{open: () => void, currentVersion: () => string} | null} updates the update dialog's handle, once the
 *   first status came
 */

export {};
