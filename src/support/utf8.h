#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace orvane {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above
// U+10FFFF, no truncated sequence. U+0000 is a valid character.
bool is_valid_utf8(std::string_view bytes);

// The length of the well-formed sequence that starts at `at` (1 for ASCII),
// or 0 when it is ill-formed or cut off by `end`. `at` is before `end`.
std::size_t utf8_sequence_length(const unsigned char* at, const unsigned char* end);

// Decodes the code point at `at` and moves `at` past it; none at the end of
// the text or on an ill-formed sequence.
std::optional<char32_t> next_code_point(std::string_view bytes, std::size_t& at);

// The number of UTF-16 code units the well-formed UTF-8 text `bytes` takes:
// one per character, two for a character beyond U+FFFF.
std::size_t utf16_length(std::string_view bytes);

}  // namespace orvane
