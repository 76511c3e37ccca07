#include "app/chosen_file.h"

#include <optional>
#include <utility>

namespace orvane::app {

// A cancelled dialog answers null on the main thread. A chosen path moves to a worker, with the
// task and `answer` copied into that closure so they outlive the dialog callback.
void open_chosen_file(shell::Shell& shell, CommandTask task, const std::string& title,
                      const shell::FileFilter& filter, AnswerChosenFile answer) {
  shell.file_dialogs().open(title, filter, [&shell, task = std::move(task),
                                            answer = std::move(answer)](std::optional<std::string> path) {
    if (!path) return task->responder.resolve(nullptr);
    shell.run_on_worker([task, answer, path = std::move(*path)] { answer(task->responder, path); });
  });
}

}  // namespace orvane::app
