#pragma once

#include <cstddef>
#include <string>

#include "logging/logging_error.h"


namespace orvane::logging {

// 16 random bytes as 36 lower-case hex characters in 8-4-4-4-12 groups, with
// no version or variant bits: the vault's revisions and epochs.
// "unavailable" when no random source answers.
inline constexpr std::size_t kRecordIdChars = 36;

Result<std::string> new_record_id();

// A random version-4 UUID text: leases and restore-preview tokens.
// "unavailable" when no random source answers.
Result<std::string> new_random_token();

}  // namespace orvane::logging
