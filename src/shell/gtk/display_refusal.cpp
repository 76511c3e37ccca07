/*
 * Builds the one line shown when no display opens. It names only --display's value when that is
 * set; otherwise it names whichever of WAYLAND_DISPLAY and DISPLAY are set, Wayland first.
 */
#include "shell/gtk/display_refusal.h"

#include "support/terminal_line.h"

namespace orvane::shell::gtk {
namespace {

constexpr std::string_view kWayOut =
    "set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland) to a running graphical session\n";

// Gives terminal_line's text for the name, followed by its source, as " (from DISPLAY)".
std::string named(std::string_view name, std::string_view by) {
  return terminal_line(name) + " (from " + std::string(by) + ")";
}

}  // namespace

std::string display_refusal(const DisplayNames& names) {
  // GTK opens the option's display alone, without falling back to the
  // environment's.
  if (!names.option.empty()) {
    return "orvane: could not open the display " + named(names.option, "--display") +
           "; name a running graphical session, or leave --display out to use DISPLAY or "
           "WAYLAND_DISPLAY\n";
  }
  // GTK tries Wayland before X11.
  std::string tried;
  if (!names.wayland.empty()) tried = named(names.wayland, "WAYLAND_DISPLAY");
  // The " or " goes in only when a Wayland part came first; with neither variable set, tried stays
  // empty.
  if (!names.x11.empty()) tried += (tried.empty() ? "" : " or ") + named(names.x11, "DISPLAY");
  if (tried.empty()) return "orvane: could not open a display; " + std::string(kWayOut);
  return "orvane: could not open the display " + tried + "; " + std::string(kWayOut);
}

}  // namespace orvane::shell::gtk
