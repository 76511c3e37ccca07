/*
 * Implements the private-log archive commands. A save checks its argument and caller on the main
 * thread. Then, on a worker, it takes the pending export under the vault lock and converts the
 * text with read_log_archive. It shows the save dialog back on the main thread and writes the file
 * atomically on another worker. A read goes through read_chosen_file with read_archive_file. The
 * task, text and bytes travel in shared pointers, so each hop of the chain keeps them alive.
 */
#include "app/archive_commands.h"

#include <memory>
#include <string>
#include <vector>

#include "app/chosen_file.h"
#include "app/command_task.h"
#include "app/reject_code.h"
#include "app/window_in_front.h"
#include "logging/archive_file.h"
#include "logging/atomic_file.h"
#include "logging/log_archive.h"
#include "logging/request_service.h"
#include "support/clocks.h"

namespace orvane::app {
namespace {

using logging::LoggingError;

shell::FileFilter archive_filter() {
  return {std::string(logging::kArchiveFilterName), std::string(logging::kArchiveFilterPattern)};
}

// Steps 2 and 3 of a save, on a worker: the vault lock is held only while
// the pending export is taken, never while a dialog is open or a file is
// written, so private-log requests go on meanwhile.
Result<void, LoggingError> take_export(logging::PrivateLogging& logging, const std::string& contents) {
  // The size check comes before the lock, so oversized text is refused without touching the vault.
  if (contents.size() > logging::kMaxArchiveTextBytes) return fail(LoggingError::InvalidData);
  const MutexLock held(logging.mutex);
  if (!logging.vault) return fail(LoggingError::Unavailable);
  logging::LoggingVault& vault = *logging.vault;
  const logging::VaultHeld vault_held(logging, vault);
  if (!logging::take_pending_export(vault, contents, boot_instant())) return fail(LoggingError::Denied);
  return {};
}

}  // namespace

bool file_command_allowed(AppContext& context, const shell::Invocation& call) {
  return call.window_label == "main" && main_window_in_front(*context.shell);
}

void logging_save_backup(AppContext& context, shell::Invocation& call) {
  // The argument is taken before the caller check, so a malformed call gets the argument error
  // even when it comes from another window.
  auto contents = shell::take_string_argument(call, "contents");
  if (!contents) return call.responder.reject(contents.error());
  if (!file_command_allowed(context, call)) return reject(call.responder, LoggingError::Denied);

  shell::Shell& shell = *context.shell;
  logging::PrivateLogging& logging = private_logging_of(context);
  auto text = std::make_shared<std::string>(std::move(*contents));
  shell.run_on_worker([&shell, &logging, text, task = take_command(call)] {
    if (auto taken = take_export(logging, *text); !taken) return reject(task->responder, taken.error());
    auto archive = logging::read_log_archive(*text);
    // The text's buffer is released right after conversion instead of living on while the dialog
    // is open.
    text->clear();
    text->shrink_to_fit();
    if (!archive) return reject(task->responder, archive.error());
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::move(*archive));
    shell.post_to_main([&shell, task, bytes] {
      shell.file_dialogs().save(
          "Save encrypted backup", archive_filter(), std::string(logging::kDefaultArchiveFileName),
          [&shell, task, bytes](std::optional<std::string> path) {
            // A cancelled dialog resolves false; nothing puts back the export that was taken
            // earlier.
            if (!path) return task->responder.resolve(false);
            shell.run_on_worker([task, bytes, path = std::move(*path)] {
              const std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
              if (!logging::write_file_atomically(path, view)) return reject(task->responder, LoggingError::Failed);
              task->responder.resolve(true);
            });
          });
    });
  });
}

void logging_read_backup(AppContext& context, shell::Invocation& call) {
  if (!file_command_allowed(context, call)) return reject(call.responder, LoggingError::Denied);
  read_chosen_file(*context.shell, take_command(call), "Open encrypted backup", archive_filter(),
                   [](const std::string& path) { return logging::read_archive_file(path); });
}

}  // namespace orvane::app
