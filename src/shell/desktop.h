#pragma once
// The desktop shell's entry: single-instance hand-over, window "main" with
// its web view, and the event loop. Implemented on GTK and WebKitGTK.

#include "config/app_config.h"
#include "shell/shell.h"

namespace orvane::shell {

struct LaunchOptions {
  // Lets WebKit's WebDriver drive window "main". Only the test build of the
  // program may set it.
  bool automation = false;
};

// Returns the event loop's exit code. A second launch hands over to the
// running instance and returns 0 before it creates a window.
int run_desktop(const config::AppConfig& config, AppHandlers handlers, const LaunchOptions& options);

}  // namespace orvane::shell
