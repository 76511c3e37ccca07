#pragma once

#include "shell/desktop.h"

namespace orvane::app {

// The whole program after the runtime's start-up. Returns the exit code.
int run(const shell::LaunchOptions& options);

}  // namespace orvane::app
