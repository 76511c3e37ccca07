#pragma once
// The desktop shell's entry: single-instance hand-over, window "main" with
// its web view, and the event loop. Implemented on GTK and WebKitGTK.

#include <string>
#include <vector>

#include "config/app_config.h"
#include "shell/shell.h"
#include "support/result.h"

namespace orvane::shell {

struct LaunchOptions {
  // Lets WebKit's WebDriver drive window "main". Only the test build of the
  // program may set it.
  bool automation = false;
  // The benchmarks' probe: the page reports its first paint and command
  // round trips on standard output (bench/). Test build only.
  bool bench_report = false;
  // Leaves WebKit's own hardware-acceleration policy in place of the shell's
  // choice, so the benchmarks can compare the two. Test build only.
  bool webkit_default_acceleration = false;
};

// Names the program for the toolkit and takes the toolkit's own options
// (GTK's --display, --gtk-module and the like) out of `arguments`, opening
// no display. Call once, before run_desktop. Returns what the toolkit did
// not take, in order, or why it could not read one of its own options (a
// value missing).
Result<std::vector<std::string>> take_toolkit_options(const config::Identity& identity,
                                                      const std::vector<std::string>& arguments);

// What the toolkit would leave of `arguments`, or why it could not read one
// of its own options, acting on none of them (GTK loads no module and sets
// nothing up): for a command line that is answered rather than run.
Result<std::vector<std::string>> toolkit_options_left(const std::vector<std::string>& arguments);

// Returns the event loop's exit code. A second launch hands over to the
// running instance and returns 0 before it creates a window.
int run_desktop(const config::AppConfig& config, AppHandlers handlers, const LaunchOptions& options);

}  // namespace orvane::shell
