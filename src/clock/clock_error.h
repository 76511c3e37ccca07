#pragma once
// The codes the clock's commands answer (its store, options and settings
// backups), and the one text of each that the page receives and compares.

#include <cstdint>
#include <string_view>

namespace orvane::clock {

enum class ClockError : std::uint8_t {
  Unavailable,    // no data folder or no database file
  Failed,         // storage, the autostart entry or a file could not do its part
  InvalidData,    // a document, a stored row or a file that does not pass
  TooLarge,       // a file longer than its limit, refused unread
  Conflict,       // the change names another revision than the stored one
  LoggingActive,  // a reset while a private log is stored
};

std::string_view clock_error_text(ClockError error);

}  // namespace orvane::clock
