#pragma once
// What a result says, in the words the tests compare: the reply's state or
// the error code's text.

#include <string>

#include "logging/logging_error.h"
#include "logging/logging_reply.h"
#include "support/json.h"

namespace orvane::logging::testing {

inline std::string answer(const Result<LoggingReply>& reply) {
  return reply ? reply->state : std::string(logging_error_text(reply.error()));
}

template <class Opened>
std::string answer_of(const Result<Opened>& opened) {
  return opened ? "ok" : std::string(logging_error_text(opened.error()));
}

}  // namespace orvane::logging::testing
