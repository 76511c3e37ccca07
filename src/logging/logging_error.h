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
  }
  return "failed";
}

}  // namespace orvane::logging
