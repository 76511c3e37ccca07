/*
 * Runs one decoded request against the vault while holding logging.mutex. It first asks the
 * generation whether the request was overtaken, must lock the vault first, or may run. It then
 * hands the request and both clock readings to handle_logging_request. Afterwards it checks the
 * lock hooks and the generation again; if either changed, it locks the vault and answers an error
 * in place of the reply.
 */
#include "logging/run_request.h"

#include "logging/logging_error.h"
#include "logging/request_service.h"
#include "logging/vault_state.h"
#include "support/clocks.h"

namespace orvane::logging {
namespace {

// Picks NoSessionService when that flag is set, otherwise Unavailable.
Error<LoggingError> off(const PrivateLogging& logging) {
  return fail(logging.no_session_service ? LoggingError::NoSessionService : LoggingError::Unavailable);
}

}  // namespace

Result<LoggingReply> run_logging_request(PrivateLogging& logging, const RequestGeneration& generation,
                                         Request request) {
  // Checked before taking the mutex, and again under it below, because later code in this function
  // expects the hooks to be able to go away.
  if (!logging.lock_hooks_ready) return off(logging);
  const MutexLock held(logging.mutex);
  if (!logging.vault || !logging.lock_hooks_ready) return off(logging);
  LoggingVault& vault = *logging.vault;
  const VaultHeld vault_held(logging, vault);
  switch (generation.step(logging)) {
    case GenerationStep::overtaken:
      return fail(LoggingError::Locked);
    case GenerationStep::lock_first:
      // A lock failure is answered with its own error, and mark_handled runs only after lock_vault
      // succeeded.
      if (auto locked = lock_vault(vault); !locked) return Error{locked.error()};
      generation.mark_handled(logging);
      break;
    case GenerationStep::run:
      break;
  }
  // Read after the generation step, so the handler sees times taken under the mutex.
  const std::uint64_t wall = now_ms();
  const auto boot = boot_instant();
  auto reply = handle_logging_request(vault, std::move(request), wall, boot);
  // The hooks went away or a lock came while the request ran: what it did is
  // not answered, and the vault ends locked.
  if (!logging.lock_hooks_ready) {
    (void)lock_vault(vault);
    return fail(LoggingError::Unavailable);
  }
  // The locks below ignore their own results, since the answer is already an error either way.
  if (generation.overtaken(logging)) {
    (void)lock_vault(vault);
    return fail(LoggingError::Locked);
  }
  return reply;
}

}  // namespace orvane::logging
