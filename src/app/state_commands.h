#pragma once
// The settings document's three commands. All run inline on the main thread.

#include "app/app_context.h"
#include "shell/invocation.h"

namespace orvane::app {

void read_state(AppContext& context, shell::Invocation& call);
void commit_state(AppContext& context, shell::Invocation& call);
// Also empties the reminder plan and switches launch at sign-in off, which a
// later failure does not undo; refused while a private log is enrolled.
void clear_state(AppContext& context, shell::Invocation& call);

}  // namespace orvane::app
