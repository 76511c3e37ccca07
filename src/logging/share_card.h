#pragma once
// The share card: a square SVG picture saying "A moment for my well-being."
// and, when a duration is given, the recorded duration as self-reported.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "logging/logging_error.h"
#include "support/json.h"

namespace orvane::logging {

inline constexpr std::string_view kShareCardFilterName = "Share card image";
inline constexpr std::string_view kShareCardFilterPattern = "*.[Ss][Vv][Gg]";
inline constexpr std::string_view kShareCardFileName = "orvane-card.svg";
// The last millisecond of 2099: no recorded duration can be longer.
inline constexpr std::uint64_t kMaxShareDurationMs = 4'102'444'799'999;

struct Selection {
  std::optional<std::uint64_t> duration_ms;
};

// Strict: an object whose only member is `durationMs`, absent, null or a
// non-negative integer. The error is the argument reader's reason text.
orvane::Result<Selection> read_selection(const Json& value);

// "Recorded duration: 25h 1m." (seconds dropped, hours not capped).
std::string duration_text(std::uint64_t duration_ms);

// The card's SVG text for a duration of at most kMaxShareDurationMs.
std::string render_share_card(const Selection& selection);

// Text as XML character data or a double-quoted attribute value: the five
// characters with a meaning in XML become their entity references.
std::string escape_xml(std::string_view text);

}  // namespace orvane::logging
