#pragma once

#include "app/app_context.h"
#include "shell/invocation.h"

namespace orvane::app {

// Ends the program with code 0 (unless an update is being installed) and
// answers null either way.
void quit_app(AppContext& context, shell::Invocation& call);

}  // namespace orvane::app
