#pragma once
// The one road of a command that reads a file the person picks: the open
// dialog on the main loop, then the reading on a worker, so neither the
// event loop waits for the file nor a dialog for the work.

#include <functional>
#include <string>
#include <utility>

#include "app/command_task.h"
#include "app/reject_code.h"
#include "shell/shell.h"

namespace orvane::app {

// Answers the command for the chosen path, on a worker.
using AnswerChosenFile = std::function<void(shell::Responder& responder, const std::string& path)>;

// On the main thread: opens the dialog; a cancelled one answers null, a
// chosen path is handed to `answer` on a worker.
void open_chosen_file(shell::Shell& shell, CommandTask task, const std::string& title,
                      const shell::FileFilter& filter, AnswerChosenFile answer);

// As `open_chosen_file`, answering what `read` makes of the path: a text, or
// a `Result` error of one of the boundaries' codes, sent as its text.
template <class Read>
void read_chosen_file(shell::Shell& shell, CommandTask task, const std::string& title,
                      const shell::FileFilter& filter, Read read) {
  open_chosen_file(shell, std::move(task), title, filter,
                   [read = std::move(read)](shell::Responder& responder, const std::string& path) {
    auto text = read(path);
    if (!text) return reject(responder, text.error());
    responder.resolve(std::move(*text));
  });
}

}  // namespace orvane::app
