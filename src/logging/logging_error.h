#pragma once
// The codes every private-log command answers, and the one text of each
// that the page receives and compares.

#include <cstdint>
#include <string_view>

namespace orvane::logging {

enum class LoggingError : std::uint8_t {
  Unavailable,
  Failed,
  InvalidData,
  ProtectedVersion,
  Locked,
  Conflict,
  Authentication,
  Denied,
  // The login session service cannot be reached, so nothing would lock the
  // log on a screen lock or sleep: it stays off for this run.
  NoSessionService,
};

constexpr std::string_view logging_error_text(LoggingError error) {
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
  return "failed";
}

}  // namespace orvane::logging
