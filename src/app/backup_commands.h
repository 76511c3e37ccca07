#pragma once
// Settings backup files. Both run as tasks: the dialog is shown on the main
// thread and the file work happens on a worker, so the event loop keeps
// running while the user chooses.

#include "app/app_context.h"
#include "shell/invocation.h"

namespace orvane::app {

// true (written), false (cancelled), "invalid-data" (no dialog shown) or "failed".
void save_backup(AppContext& context, shell::Invocation& call);
// The chosen file's text, null (cancelled), "failed" or "invalid-data".
void read_backup(AppContext& context, shell::Invocation& call);

}  // namespace orvane::app
