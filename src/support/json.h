#pragma once
// The program's one JSON reader. It is strict where the general library is
// lenient: a repeated member, a leading byte-order mark, trailing bytes or
// nesting deeper than the cap are refused, never silently resolved. Only
// white space may follow the value; a NUL byte is never taken for the end.
// Objects keep the order their members were written in.

#include <cstddef>
#include <string>
#include <string_view>

#include "support/json_value.h"
#include "support/result.h"

namespace orvane {

inline constexpr std::size_t kMaxJsonDepth = 64;

// Parses one complete JSON text. The error text says why it was refused.
Result<Json> parse_json_strict(std::string_view text, std::size_t max_depth = kMaxJsonDepth);

// parse_json_strict's tree, and whether the text is byte for byte its
// canonical text (json_canonical.h), which a caller about to write that
// text can then keep instead. Only the quick path tells; a text it leaves
// to the full reader counts as not canonical.
struct StrictJson {
  Json value;
  bool canonical = false;
};
Result<StrictJson> parse_json_strict_noting_form(std::string_view text, std::size_t max_depth = kMaxJsonDepth);

// The same reader without its quick path in front: every text goes through
// the library's lexer. parse_json_strict answers exactly as this does; the
// two exist apart so that tests can hold one against the other.
Result<Json> parse_json_strict_fully(std::string_view text, std::size_t max_depth = kMaxJsonDepth);

// Compact text with members in the order the value holds them.
std::string to_json_text(const Json& value);

}  // namespace orvane
