#pragma once

#include <string_view>

namespace orvane {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above
// U+10FFFF, no truncated sequence. U+0000 is a valid character.
bool is_valid_utf8(std::string_view bytes);

}  // namespace orvane
