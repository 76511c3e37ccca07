// The line the program stops with when no display opens: it names the
// display that was tried, --display's over the environment's, and the
// environment's in the order GTK tries them.

#include "shell/gtk/display_refusal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::shell::gtk {
namespace {

TEST(DisplayRefusal, NamesTheDisplayThatWasTried) {
  const std::string way_out = "; set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland) to a running graphical session\n";
  const std::string option_way_out =
      "; name a running graphical session, or leave --display out to use DISPLAY or WAYLAND_DISPLAY\n";
  const std::string long_name(200, 'x');
  // --display's value, DISPLAY, WAYLAND_DISPLAY; an empty one is not given.
  struct Row {
    DisplayNames names;
    std::string line;
  };
  const std::vector<Row> rows = {
      {{"", "", ""}, "orvane: could not open a display" + way_out},
      {{":77", "", ""}, "orvane: could not open the display :77 (from --display)" + option_way_out},
      // GTK opens --display's alone, whatever the environment names
      {{":77", ":0", "wayland-0"}, "orvane: could not open the display :77 (from --display)" + option_way_out},
      {{"", ":5", ""}, "orvane: could not open the display :5 (from DISPLAY)" + way_out},
      {{"", "", "wayland-9"}, "orvane: could not open the display wayland-9 (from WAYLAND_DISPLAY)" + way_out},
      {{"", ":5", "wayland-9"},
       "orvane: could not open the display wayland-9 (from WAYLAND_DISPLAY) or :5 (from DISPLAY)" + way_out},
      // a name cannot break the line or steer the terminal
      {{":1\n\x1b[2J", "", ""}, "orvane: could not open the display :1\\x0A\\x1B[2J (from --display)" + option_way_out},
      {{"", long_name, ""},
       "orvane: could not open the display " + std::string(80, 'x') + "... (from DISPLAY)" + way_out},
  };
  for (const Row& row : rows) EXPECT_EQ(display_refusal(row.names), row.line) << row.line;
}

}  // namespace
}  // namespace orvane::shell::gtk
