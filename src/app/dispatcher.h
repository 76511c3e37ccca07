#pragma once
// Every command the permission check lets through enters here.

#include "app/app_context.h"
#include "shell/invocation.h"

namespace orvane::app {

// Answers the invocation (now on the main thread, or later from a worker) and
// returns true, or returns false for a name that is not a command.
bool dispatch_command(AppContext& context, shell::Invocation& call);

}  // namespace orvane::app
