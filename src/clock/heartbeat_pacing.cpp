/*
 * Decides whether a hidden window's heartbeat goes out, and records the zone and time of each one
 * that does.
 */
#include "clock/heartbeat_pacing.h"

namespace orvane::clock {

bool HeartbeatPacing::send_anyway(std::string_view zone, bool plan_empty, std::uint64_t monotonic_ms) {
  const bool due = !zone_ || *zone_ != zone || plan_empty || monotonic_ms - sent_ms_ >= kHiddenPeriodMs;
  if (due) {
    zone_ = std::string(zone);
    sent_ms_ = monotonic_ms;
  }
  return due;
}

}  // namespace orvane::clock
