// Session history is kept for 90 days.
const KEEP_MS = 7_776_000_000;

/**
 * The sessions still recording or ended within the last 90 days, in their order.
 * @param {Array<import('../types.js').Session>} sessions
 * @param {number} now
 */
export function pruneSessions(sessions, now) {
  return sessions.filter((session) => session.status === 'recording' || session.endedAtMs > now - KEEP_MS);
}
