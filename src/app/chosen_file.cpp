#include "app/chosen_file.h"

#include <optional>
#include <utility>

namespace orvane::app {

void read_chosen_file(shell::Shell& shell, CommandTask task, const std::string& title,
                      const shell::FileFilter& filter, ReadChosenFile read) {
  shell.file_dialogs().open(title, filter,
                            [&shell, task = std::move(task), read = std::move(read)](std::optional<std::string> path) {
    if (!path) return task->responder.resolve(nullptr);
    shell.run_on_worker([task, read, path = std::move(*path)] {
      auto text = read(path);
      if (!text) return task->responder.reject(text.error());
      task->responder.resolve(std::move(*text));
    });
  });
}

}  // namespace orvane::app
