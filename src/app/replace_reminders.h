#pragma once

#include "app/app_context.h"
#include "shell/invocation.h"

namespace orvane::app {

// Puts the page's plan of upcoming reminders in place of the old one, or
// answers "invalid-data" and leaves the old plan.
void replace_reminders(AppContext& context, shell::Invocation& call);

}  // namespace orvane::app
