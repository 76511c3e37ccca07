/*
 * Renders the share card for a page-supplied selection. It either answers the text at once or asks
 * for a save path and writes the card there on a worker. Arguments are checked first, then the
 * file permission, then the duration cap. The card sits behind a shared pointer, so the dialog
 * callback and the worker answer with the same text.
 */
#include "app/share_card_command.h"

#include <memory>
#include <string>

#include "app/archive_commands.h"
#include "app/command_task.h"
#include "app/reject_code.h"
#include "app/invalidation.h"
#include "logging/atomic_file.h"
#include "logging/share_card.h"

namespace orvane::app {

void logging_share_card(AppContext& context, shell::Invocation& call) {
  auto argument = shell::argument(call, "selection");
  if (!argument) return call.responder.reject(argument.error());
  auto selection = logging::read_selection(**argument);
  if (!selection) {
    return call.responder.reject(shell::wrong_argument_text(call.command, "selection", selection.error()));
  }
  auto save = shell::bool_argument(call, "save");
  if (!save) return call.responder.reject(save.error());

  if (!file_command_allowed(context, call)) return reject(call.responder, logging::LoggingError::Denied);
  // A selection without a duration is not bounded here; one above kMaxShareDurationMs answers
  // "invalid-data".
  if (selection->duration_ms && *selection->duration_ms > logging::kMaxShareDurationMs) {
    return reject(call.responder, logging::LoggingError::InvalidData);
  }
  auto card = std::make_shared<std::string>(logging::render_share_card(*selection));
  if (!*save) return call.responder.resolve(*card);

  // Locked before the dialog opens, and it stays locked whatever the user
  // does in it.
  invalidate_private_logging(context);
  shell::Shell& shell = *context.shell;
  const shell::FileFilter filter{std::string(logging::kShareCardFilterName),
                                 std::string(logging::kShareCardFilterPattern)};
  shell.file_dialogs().save("Save share card", filter, std::string(logging::kShareCardFileName),
                            [&shell, card, task = take_command(call)](std::optional<std::string> path) {
                              if (!path) return task->responder.resolve(nullptr);
                              shell.run_on_worker([card, task, path = std::move(*path)] {
                                // The write runs on a worker, not in the dialog's callback; a
                                // failed write answers "failed" and a good one answers the card
                                // text.
                                if (!logging::write_file_atomically(path, *card, logging::FileAccess::Shared)) {
                                  return reject(task->responder, logging::LoggingError::Failed);
                                }
                                task->responder.resolve(*card);
                              });
                            });
}

}  // namespace orvane::app
