/*
 * Saves and reads settings backup files. A save reads its `contents` argument and validates it on
 * a worker before any dialog is shown. It then shows the save dialog on the main thread and writes
 * atomically, with shared file access, on another worker. A read defers to read_chosen_file with
 * read_backup_file.
 */
#include "app/backup_commands.h"

#include <memory>

#include "app/chosen_file.h"
#include "app/command_task.h"
#include "app/reject_code.h"
#include "clock/backup.h"
#include "logging/atomic_file.h"

namespace orvane::app {
namespace {

shell::FileFilter backup_filter() {
  return {std::string(clock::kBackupFilterName), std::string(clock::kBackupFilterPattern)};
}

}  // namespace

void save_backup(AppContext& context, shell::Invocation& call) {
  shell::Shell& shell = *context.shell;
  shell.run_on_worker([&shell, task = take_command(call)] {
    // Unlike the archive save, the argument is read on the worker from the taken task, so
    // validating a large text does not hold up the main loop.
    auto contents = shell::string_argument(*task, "contents");
    if (!contents) return task->responder.reject(contents.error());
    if (!clock::validate_backup(*contents)) return reject(task->responder, clock::ClockError::InvalidData);
    auto text = std::make_shared<std::string>(std::move(*contents));
    shell.post_to_main([&shell, task, text] {
      shell.file_dialogs().save(
          "Save settings backup", backup_filter(), std::string(clock::kBackupDefaultName),
          [&shell, task, text](std::optional<std::string> path) {
            if (!path) return task->responder.resolve(false);
            shell.run_on_worker([task, text, path = std::move(*path)] {
              // Not private like an archive: the file's mode follows the umask.
              auto written = logging::write_file_atomically(path, *text, logging::FileAccess::Shared);
              if (!written) return reject(task->responder, clock::ClockError::Failed);
              task->responder.resolve(true);
            });
          });
    });
  });
}

void read_backup(AppContext& context, shell::Invocation& call) {
  read_chosen_file(*context.shell, take_command(call), "Open settings backup", backup_filter(),
                   [](const std::string& path) { return clock::read_backup_file(path); });
}

}  // namespace orvane::app
