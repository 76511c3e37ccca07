#pragma once
// logging_share_card: the share card as SVG text, and on request saved to a
// file the user names, with the private log locked first. Part of the
// command set, but granted to no window by the permission tables.

#include "app/app_context.h"
#include "shell/invocation.h"

namespace orvane::app {

// Arguments `selection` ({durationMs}) and `save` (boolean). Answers the SVG
// text, null (save dialog cancelled), or "denied", "invalid-data", "failed".
void logging_share_card(AppContext& context, shell::Invocation& call);

}  // namespace orvane::app
