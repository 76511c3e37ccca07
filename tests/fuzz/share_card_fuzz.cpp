// The share card's selection argument and the escaping of what goes into
// the card: a selection is read or refused, never half, and escaped text
// holds no character that could end an attribute, start an element or an
// entity of its own.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "logging/share_card.h"
#include "support/json.h"

namespace {

void check_escaped(std::string_view text) {
  const std::string escaped = orvane::logging::escape_xml(text);
  for (std::size_t at = 0; at < escaped.size(); ++at) {
    const char c = escaped[at];
    FUZZ_CHECK(c != '<' && c != '>' && c != '"' && c != '\'');
    if (c != '&') continue;
    const std::string_view rest = std::string_view(escaped).substr(at);
    FUZZ_CHECK(rest.starts_with("&amp;") || rest.starts_with("&lt;") || rest.starts_with("&gt;") ||
               rest.starts_with("&quot;") || rest.starts_with("&apos;"));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_escaped(text);
  auto value = orvane::parse_json_strict(text);
  if (!value) return 0;
  auto selection = orvane::logging::read_selection(*value);
  if (!selection) {
    FUZZ_CHECK(!selection.error().empty());
    return 0;
  }
  FUZZ_CHECK(value->is_object() && value->size() <= 1);
  if (selection->duration_ms && *selection->duration_ms > orvane::logging::kMaxShareDurationMs) return 0;
  const std::string card = orvane::logging::render_share_card(*selection);
  FUZZ_CHECK(card.starts_with("<svg ") && card.ends_with("</svg>\r\n"));
  FUZZ_CHECK(card.size() >= 844 && card.size() <= 952);
  return 0;
}
