#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace orvane {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above
// U+10FFFF, no truncated sequence. U+0000 is a valid character.
bool is_valid_utf8(std::string_view bytes);

// Decodes the code point at `at` and moves `at` past it; none at the end of
// the text or on an ill-formed sequence.
std::optional<char32_t> next_code_point(std::string_view bytes, std::size_t& at);

}  // namespace orvane
