#pragma once

#include "app/app_context.h"
#include "shell/shell.h"

namespace orvane::app {

// The program's handlers over `context`, as the shell calls them.
shell::AppHandlers app_handlers(AppContext& context);

}  // namespace orvane::app
