/*
 * Maps each ClockError to the one fixed lowercase, hyphenated text the page receives; every
 * enumerator returns from the switch, so falling out of it aborts.
 */
#include "clock/clock_error.h"

#include <cstdlib>

namespace orvane::clock {

std::string_view clock_error_text(ClockError error) {
  switch (error) {
    case ClockError::Unavailable: return "unavailable";
    case ClockError::Failed: return "failed";
    case ClockError::InvalidData: return "invalid-data";
    case ClockError::TooLarge: return "too-large";
    case ClockError::Conflict: return "conflict";
    case ClockError::LoggingActive: return "logging-active";
  }
  std::abort();  // not a member: memory was corrupted
}

}  // namespace orvane::clock
