#pragma once
// The private log keeps 90 days: pruning removes what has left that window,
// and migration brings a schema-2 document to schema 3.

#include <cstdint>
#include <optional>

#include "support/json.h"

namespace orvane::logging {

inline constexpr std::uint64_t kRetentionMs = 7'776'000'000;  // 90 days of 86,400,000 ms
inline constexpr int kRetentionDays = 90;

// Removes, in place and keeping the order of what stays, every daily log
// dated 90 or more days before its zone's today, every session that ended at
// or before now - 90 days, every entry of a removed session and every
// unlinked entry recorded at or before that instant. Recording sessions and
// all their entries stay. The document must be valid at the same now.
// True when it removed anything.
bool prune_log_document(Json& document, std::uint64_t now);

// A valid schema-3 document as it is; a valid schema-2 one with
// schemaVersion 3 and no daily logs; anything else none.
std::optional<Json> migrate_log_document(WipedJson document, std::uint64_t now);

}  // namespace orvane::logging
