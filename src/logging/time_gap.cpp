/*
 * Decides from two clock readings whether an unlocked log must lock, and stores each new reading
 * in the vault as it checks.
 */
#include "logging/time_gap.h"

namespace orvane::logging {

bool time_gap_exceeded(ClockReading previous, ClockReading now) {
  // The boot clock must be strictly later; a 15-second gap exactly does not count.
  const bool slept = now.boot > previous.boot && now.boot - previous.boot > TIME_GAP_LIMIT;
  const bool wall_back = now.wall_ms < previous.wall_ms;
  // Guarded by !wall_back so the unsigned subtraction cannot wrap around.
  const bool wall_ahead =
      !wall_back && now.wall_ms - previous.wall_ms >= WALL_CLOCK_STEP_LIMIT_MS;
  return slept || wall_back || wall_ahead;
}

bool check_time_gap(LoggingVault& vault, ClockReading now, bool lease_open) {
  const ClockReading previous{vault.last_seen, vault.last_seen_ms};
  // Stored before answering, whether the lease is open or not.
  vault.last_seen = now.boot;
  vault.last_seen_ms = now.wall_ms;
  return lease_open && time_gap_exceeded(previous, now);
}

}  // namespace orvane::logging
