#pragma once
// Locking the private log from outside a request: the window closes, the
// page reloads, the session locks or the machine sleeps.

#include "app/app_context.h"

namespace orvane::app {

// Moves the private log to a new generation, so every request begun before
// answers "locked", and tells the page ("logging-invalidated"). Returns at
// once and never waits for the vault's lock. Without a registered private
// log it does nothing at all.
void invalidate_private_logging(AppContext& context);

}  // namespace orvane::app
