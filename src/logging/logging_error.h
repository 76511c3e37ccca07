#pragma once
// The codes every private-log command answers (the requests and the file
// commands), and the one text of each that the page receives and compares.

#include <cstdint>
#include <string_view>

#include "support/result.h"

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

std::string_view logging_error_text(LoggingError error);

// Inside the private log a result's error is one of its codes; the few
// free-form texts (an argument refusal, a start-up failure) name
// orvane::Result.
template <class T>
using Result = orvane::Result<T, LoggingError>;

}  // namespace orvane::logging
