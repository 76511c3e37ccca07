#pragma once

#include "app/app_context.h"
#include "shell/invocation.h"

namespace orvane::app {

// The system's IANA zone name as a string, or "unavailable".
void system_time_zone(AppContext& context, shell::Invocation& call);

}  // namespace orvane::app
