#include "app/legacy_command.h"

#include <sodium.h>

#include <memory>
#include <string>

#include "app/archive_commands.h"
#include "app/command_task.h"
#include "app/reject_code.h"
#include "clock/backup.h"
#include "logging/legacy_history.h"
#include "logging/log_key.h"
#include "support/secret_memory.h"

namespace orvane::app {
namespace {

using logging::LoggingError;

// The backup file's reading answers with the private log's codes of the
// same texts.
LoggingError read_failure(clock::ClockError error) {
  return error == clock::ClockError::Failed ? LoggingError::Failed : LoggingError::InvalidData;
}

}  // namespace

void logging_convert_legacy(AppContext& context, shell::Invocation& call) {
  auto taken = shell::take_string_argument(call, "secret");
  if (!taken) return call.responder.reject(taken.error());
  auto secret = std::make_shared<WipedText>(std::move(*taken));
  if (!file_command_allowed(context, call) || !logging::passphrase_acceptable(secret->text)) {
    return reject(call.responder, LoggingError::Denied);
  }
  shell::Shell& shell = *context.shell;
  const shell::FileFilter filter{std::string(logging::kLegacyFilterName),
                                 std::string(logging::kLegacyFilterPattern)};
  shell.file_dialogs().open("Open legacy history backup", filter,
                            [&shell, secret, task = take_command(call)](std::optional<std::string> path) {
    if (!path) return task->responder.resolve(nullptr);
    // Reading, both checks and Argon2id run on a worker: neither the event
    // loop nor a dialog waits for them.
    shell.run_on_worker([secret, task, path = std::move(*path)] {
      auto read = clock::read_backup_file(path);
      if (!read) return reject(task->responder, read_failure(read.error()));
      const WipedText text(std::move(*read));
      auto archive = logging::convert_legacy_history(text.text, secret->text);
      if (!archive) return reject(task->responder, archive.error());
      task->responder.resolve(std::move(*archive));
    });
  });
}

}  // namespace orvane::app
