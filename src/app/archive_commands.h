#pragma once
// The encrypted log archive's way out of the program and back in, through
// the system's file dialogs. Neither command decrypts anything. Both run
// only for window "main" while it is in front of the user.

#include "app/app_context.h"
#include "shell/invocation.h"

namespace orvane::app {

// Writes the archive the last export produced (argument `contents`, its
// text, sent straight back by the page): true (written), false (dialog
// cancelled), or "denied", "invalid-data", "protected-version",
// "unavailable", "failed". Any attempt uses up the export.
void logging_save_backup(AppContext& context, shell::Invocation& call);

// The chosen archive file as text, null (cancelled), or "denied", "failed",
// "invalid-data", "protected-version". Only its size and header are checked.
void logging_read_backup(AppContext& context, shell::Invocation& call);

// Whether a private-log file command may run for this caller: window "main",
// in front. Main thread.
bool file_command_allowed(AppContext& context, const shell::Invocation& call);

}  // namespace orvane::app
