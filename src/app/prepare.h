#pragma once

#include "app/app_context.h"
#include "shell/shell.h"

namespace orvane::app {

// The set-up hook: opens records.sqlite and clock.sqlite in the data folder
// and registers the managed state. Database problems are absorbed into the
// state (the vault none, the clock store an error text) and answered by the
// commands later; only a missing application icon fails the hook.
Result<void> prepare_app(AppContext& context, shell::Shell& shell);

}  // namespace orvane::app
