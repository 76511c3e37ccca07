#pragma once
// The private log's document: daily-window and fasting sessions, entries
// (notes and weights) and, from schema 3 on, daily logs. It stays a generic
// JSON tree, exactly as it came in; these checks decide whether it may be
// stored or used, and never change it.

#include <cstdint>
#include <string_view>

#include "support/json.h"

namespace orvane::logging {

// The first millisecond of 2100: every time lies below it.
inline constexpr std::uint64_t kEndOfTimeMs = 4'102'444'800'000;
inline constexpr std::size_t kMaxLogSessions = 1000;
inline constexpr std::size_t kMaxLogRecords = 10000;  // entries plus daily logs

// The whole document at `now` as schema `expected_version` (2 or 3).
bool validate_log_document(const Json& document, std::uint64_t now, unsigned expected_version);

// 36 bytes of hyphenated hex in either letter case, version 1 to 8 and
// variant 10xx, or the all-zero or all-f identifier.
bool is_canonical_uuid(std::string_view text);

// At most 100 bytes and a zone or link name of the tz database, letter case
// included: the set the clock's documents use.
bool time_zone_known(std::string_view name);

// A note: not empty, at most 2000 UTF-16 units, and nothing that trimming
// would remove at either end.
bool note_text_acceptable(std::string_view text);

}  // namespace orvane::logging
