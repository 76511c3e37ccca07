#pragma once
// Calendar dates of the private log: a daily log's `date` text and the local
// date of an instant in a daily log's zone.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "support/json.h"

namespace orvane::logging {

// A "YYYY-MM-DD" text of a real Gregorian date from 1970-01-01 through
// 2099-12-31, written exactly as the pattern %Y-%m-%d writes it back.
std::optional<std::chrono::sys_days> parse_log_date_text(std::string_view text);
std::optional<std::chrono::sys_days> parse_log_date(const Json& value);

// The date a clock in `zone` shows at the whole second of `now_ms`, with the
// zone's rules at that instant; none for a zone the tz database lacks.
std::optional<std::chrono::sys_days> local_date_in_zone(std::uint64_t now_ms, std::string_view zone);

}  // namespace orvane::logging
