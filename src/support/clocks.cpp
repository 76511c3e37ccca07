/*
 * Reads the wall clock as whole milliseconds since 1970 and the boot-time clock, which counts
 * through sleep, as nanoseconds.
 */
#include "support/clocks.h"

#include <time.h>

namespace orvane {

std::uint64_t now_ms() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Negative seconds mean before 1970, which the unsigned result cannot hold, so these give 0.
  if (now.tv_sec < 0) return 0;
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

std::chrono::nanoseconds boot_instant() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace orvane
