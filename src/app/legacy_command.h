#pragma once
// logging_convert_legacy: a settings backup that carries history becomes an
// encrypted archive for the page to preview and restore. Nothing is stored
// and the private log is not touched.

#include "app/app_context.h"
#include "shell/invocation.h"

namespace orvane::app {

// Argument `secret`: the archive's temporary passphrase. Answers the archive
// text, null (cancelled), or "denied", "failed", "invalid-data",
// "unavailable".
void logging_convert_legacy(AppContext& context, shell::Invocation& call);

}  // namespace orvane::app
