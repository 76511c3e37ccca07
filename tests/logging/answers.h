#pragma once
// What a result says, in the words the tests compare: the reply's state or
// the error code.

#include <string>

#include "logging/logging_reply.h"
#include "support/json.h"
#include "support/result.h"

namespace orvane::logging::testing {

inline std::string answer(const Result<LoggingReply>& reply) { return reply ? reply->state : reply.error(); }

inline std::string answer_of(const Result<Json>& opened) { return opened ? "ok" : opened.error(); }

}  // namespace orvane::logging::testing
