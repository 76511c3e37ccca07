/*
 * Makes outside text safe to print as one bounded line by escaping control bytes and cutting long
 * text.
 */
#include "support/terminal_line.h"

#include <cstdio>

namespace orvane {
namespace {

bool is_utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string terminal_line(std::string_view text) {
  const bool cut = text.size() > kTerminalLineBytes;
  if (cut) {
    // Steps back from byte 80 over continuation bytes so the cut lands before a lead byte. A
    // three-byte character at bytes 79 to 81 gives end 79 and is dropped whole.
    std::size_t end = kTerminalLineBytes;
    while (end > 0 && is_utf8_continuation(text[end])) --end;
    text = text.substr(0, end);
  }
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return cut ? shown + "..." : shown;
}

}  // namespace orvane
