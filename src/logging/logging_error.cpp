/*
 * Maps each logging error code to the fixed text the page compares against. Every enumerator has a
 * case, so control falls out of the switch only for a value outside the enum, which reaches the
 * abort.
 */
#include "logging/logging_error.h"

#include <cstdlib>

namespace orvane::logging {

std::string_view logging_error_text(LoggingError error) {
  switch (error) {
    case LoggingError::Unavailable: return "unavailable";
    case LoggingError::Failed: return "failed";
    case LoggingError::InvalidData: return "invalid-data";
    case LoggingError::ProtectedVersion: return "protected-version";
    case LoggingError::Locked: return "locked";
    case LoggingError::Conflict: return "conflict";
    case LoggingError::Authentication: return "authentication";
    case LoggingError::Denied: return "denied";
    case LoggingError::NoSessionService: return "no-session-service";
  }
  std::abort();  // not a member: memory was corrupted
}

}  // namespace orvane::logging
