#pragma once
// The line the program stops with when GTK cannot open a display: it names
// the display it tried, so a mistyped --display or a stale DISPLAY shows
// as such. Plain text work, no display needed.

#include <string>
#include <string_view>

namespace orvane::shell::gtk {

// Where the display to open was named; an empty name is no name (GTK then
// looks in the environment, as without one).
struct DisplayNames {
  std::string_view option;   // --display's value
  std::string_view x11;      // DISPLAY
  std::string_view wayland;  // WAYLAND_DISPLAY
};

// One line, ending in a newline.
std::string display_refusal(const DisplayNames& names);

}  // namespace orvane::shell::gtk
