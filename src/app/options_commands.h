#pragma once
// The desktop options' two commands, inline on the main thread.

#include "app/app_context.h"
#include "shell/invocation.h"

namespace orvane::app {

// `autostart` is what the system's registration says, not the stored value.
void desktop_options(AppContext& context, shell::Invocation& call);
// Applies launch at sign-in (and, with notifications off, empties the
// reminder plan) before it writes the row; a failed write undoes neither.
void set_desktop_options(AppContext& context, shell::Invocation& call);

}  // namespace orvane::app
