#pragma once
// The time-gap rule: an unlocked log locks when the machine slept, the
// process did not run for a while, or the wall clock was set. The watchdog
// runs it every second and every request runs it before acting, so an
// ordinary pause of the user never reaches the limits.

#include <chrono>
#include <cstdint>

#include "logging/private_logging.h"

namespace orvane::logging {

// How often the watchdog looks at the clocks.
inline constexpr std::chrono::seconds WATCHDOG_TICK{1};

// A gap of the boot-time clock (which counts suspended time) longer than
// this locks; exactly this long does not.
inline constexpr std::chrono::nanoseconds TIME_GAP_LIMIT = std::chrono::seconds(15);

// A forward step of the wall clock locks from this many milliseconds on;
// any backward step locks.
inline constexpr std::uint64_t WALL_CLOCK_STEP_LIMIT_MS = 15'001;

// One reading of both clocks: the boot-time instant and the wall clock in
// milliseconds since 1970 (0 before).
struct ClockReading {
  std::chrono::nanoseconds boot;
  std::uint64_t wall_ms;
};

// Whether the time between two readings means the log must lock. A boot
// instant before the previous one is no gap.
bool time_gap_exceeded(ClockReading previous, ClockReading now);

// Reads the vault's last-seen values against `now`, stores `now` as the new
// last-seen values in every case, and answers whether the vault must lock:
// only with an open lease, since a locked log has nothing to end.
bool check_time_gap(LoggingVault& vault, ClockReading now, bool lease_open) ORVANE_REQUIRES(vault);

}  // namespace orvane::logging
