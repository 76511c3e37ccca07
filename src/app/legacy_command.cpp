#include "app/legacy_command.h"

#include <sodium.h>

#include <memory>
#include <string>

#include "app/archive_commands.h"
#include "app/chosen_file.h"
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
// same texts; the log has no "too-large", and a file over the limit is
// "invalid-data" there, as an oversized archive is.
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
  const shell::FileFilter filter{std::string(logging::kLegacyFilterName),
                                 std::string(logging::kLegacyFilterPattern)};
  // Reading, both checks and Argon2id run on the worker.
  read_chosen_file(*context.shell, take_command(call), "Open legacy history backup", filter,
                   [secret](const std::string& path) -> logging::Result<std::string> {
    auto read = clock::read_backup_file(path);
    if (!read) return fail(read_failure(read.error()));
    const WipedText text(std::move(*read));
    return logging::convert_legacy_history(text.text, secret->text);
  });
}

}  // namespace orvane::app
