/**
 * A duration as hours and minutes, each part left out when it is zero:
 * 90 gives "1h 30m", 120 gives "2h", 0 gives "0m".
 * @param {number} minutes not negative
 * @returns {string}
 */
export function formatMinutes(minutes) {
  const hours = Math.floor(minutes / 60);
  const rest = Math.floor(minutes % 60);
  const parts = [];
  if (hours !== 0) parts.push(`${hours}h`);
  if (rest !== 0) parts.push(`${rest}m`);
  return parts.length === 0 ? '0m' : parts.join(' ');
}
