#pragma once
// Outside text (an argument, an environment variable) quoted in a message
// on standard error: shown as one line that a terminal prints as it is.

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane {

// Enough of a text to recognise it; the rest is left out.
inline constexpr std::size_t kTerminalLineBytes = 80;

// `text` with control bytes written as \xNN, cut after kTerminalLineBytes
// at a character boundary and then ended with "...".
std::string terminal_line(std::string_view text);

}  // namespace orvane
