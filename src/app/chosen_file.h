#pragma once
// The one road of a command that reads a file the person picks: the open
// dialog on the main loop, then the reading on a worker, so neither the
// event loop waits for the file nor a dialog for the work.

#include <functional>
#include <string>

#include "app/command_task.h"
#include "shell/shell.h"
#include "support/result.h"

namespace orvane::app {

// What the command answers for the chosen path: a text, or an error code.
using ReadChosenFile = std::function<Result<std::string>(const std::string& path)>;

// On the main thread: opens the dialog; a cancelled one answers null, a
// chosen path is read by `read` on a worker and its answer sent.
void read_chosen_file(shell::Shell& shell, CommandTask task, const std::string& title,
                      const shell::FileFilter& filter, ReadChosenFile read);

}  // namespace orvane::app
