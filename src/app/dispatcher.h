#pragma once
// Every command the permission check lets through enters here.

#include <string_view>

#include "app/app_context.h"
#include "shell/invocation.h"

namespace orvane::app {

// Answers the invocation (now on the main thread, or later from a worker) and
// returns true, or returns false for a name that is not a command.
// A task command's arguments arrive unread (`Invocation::args_text`) and are
// read on a worker before its body runs.
bool dispatch_command(AppContext& context, shell::Invocation& call);

// Whether `name` is a task command, whose argument text the gate hands on
// unread.
bool is_task_command(std::string_view name);

// Whether the argument text or the answer of `name` may hold a secret of
// the private log; true for a name that is not a command, whose text may be
// anything.
bool holds_secrets(std::string_view name);

}  // namespace orvane::app
