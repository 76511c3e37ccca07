#pragma once
// The one yes-or-no check of a settings document at a given moment: before
// it is stored, after it is read back, and inside a settings backup.

#include <cstdint>
#include <optional>
#include <string_view>

#include "clock/settings_document.h"
#include "support/json.h"

namespace orvane::clock {

inline constexpr std::size_t kMaxDocumentBytes = 1'048'576;
inline constexpr std::size_t kMaxSessions = 1000;
// The last millisecond of 2099, UTC: no time in a document lies beyond it.
inline constexpr std::uint64_t kLastMs = 4'102'444'799'999;

bool validate_state(const Json& document, std::uint64_t now_ms);

// The moment from which validate_state accepts the document, or nothing when
// it never does: the present moment only bounds the times of the history, so
// a document is valid at every moment from its latest recorded time on.
std::optional<std::uint64_t> valid_from_ms(const Json& document);
// The same for a document whose compact text is known to be `compact_bytes`
// long (the length of its canonical text), which spares measuring it again.
std::optional<std::uint64_t> valid_from_ms(const Json& document, std::size_t compact_bytes);

// The schedule rule: version 1, "follow-device", two different clock times.
bool passes_schedule_rule(const Schedule& schedule);

// A UUID as 32 hex digits, 8-4-4-4-12, that in braces, or behind "urn:uuid:"
// (prefix in any case); any version and variant bits.
bool is_uuid_text(std::string_view text);

}  // namespace orvane::clock
