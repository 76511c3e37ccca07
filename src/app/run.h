#pragma once

#include "app/update_test_arguments.h"
#include "shell/desktop.h"

namespace orvane::app {

// The whole program after the runtime's start-up. Returns the exit code.
// `update_test` (test build only) points the updater at a test server.
int run(const shell::LaunchOptions& options, const UpdateTestArguments* update_test = nullptr);

}  // namespace orvane::app
