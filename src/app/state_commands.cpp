/*
 * Serves the settings document's read, commit and clear commands against the store, whose
 * connection and known row sit under the store's lock. Each runs its store work through
 * with_store, and resolve_snapshot turns the result into JSON or a reject code. Clearing checks
 * the private log under its own mutex, then empties the plan, turns launch at sign-in off and
 * writes the store without a document.
 */
#include "app/state_commands.h"

#include "app/reject_code.h"
#include "logging/vault_header.h"

namespace orvane::app {
namespace {

using clock::ClockError;

void resolve_snapshot(shell::Responder& responder, Result<clock::StateSnapshot, ClockError> snapshot) {
  if (snapshot) {
    responder.resolve(std::move(*snapshot).to_json());
  } else {
    reject(responder, snapshot.error());
  }
}

// Runs `body` with the store's connection and what it knows of its row,
// under the store's lock, or answers the error its opening left.
template <class Body>
Result<clock::StateSnapshot, ClockError> with_store(clock::State& state, Body body) {
  auto store = state.store.lock();
  // The connection holds either the opened database or the error its opening ended with; the error
  // is answered as it stands.
  if (auto* error = std::get_if<ClockError>(&store->connection)) return fail(*error);
  return body(std::get<sqlite::Database>(store->connection), store->known_row);
}

}  // namespace

void read_state(AppContext& context, shell::Invocation& call) {
  clock::State& state = state_of(context);
  resolve_snapshot(call.responder, with_store(state, [](sqlite::Database& db, clock::KnownRow& known) {
    return clock::read_valid_snapshot(db, known);
  }));
}

void commit_state(AppContext& context, shell::Invocation& call) {
  clock::State& state = state_of(context);
  auto expected = shell::string_argument(call, "expected");
  if (!expected) return call.responder.reject(expected.error());
  auto data = shell::argument(call, "data");
  if (!data) return call.responder.reject(data.error());
  // The argument was shown present above, so its value is moved out rather than copied into the
  // write.
  Json document = std::move(call.args["data"]);  // the invocation's own copy, no longer needed
  resolve_snapshot(call.responder, with_store(state, [&](sqlite::Database& db, clock::KnownRow& known) {
    return clock::write_snapshot(db, *expected, std::move(document), known);
  }));
}

void clear_state(AppContext& context, shell::Invocation& call) {
  clock::State& state = state_of(context);
  auto expected = shell::string_argument(call, "expected");
  if (!expected) return call.responder.reject(expected.error());
  logging::PrivateLogging& logging = private_logging_of(context);
  // Without the session and power hooks the private log's state cannot be
  // trusted, so nothing that depends on it is cleared.
  if (!logging.lock_hooks_ready) return reject(call.responder, ClockError::Failed);

  // Held until the function returns, across every step below including the store write.
  const MutexLock vault_lock(logging.mutex);
  if (!logging.vault) return reject(call.responder, ClockError::Failed);
  logging::LoggingVault& vault = *logging.vault;
  const logging::VaultHeld vault_held(logging, vault);
  auto header = logging::read_vault_summary(vault.connection);
  if (!header) return reject(call.responder, ClockError::Failed);
  // A vault still holding a payload refuses the clear with LoggingActive, not Failed.
  if (header->holds_payload) return reject(call.responder, ClockError::LoggingActive);

  state.plan.lock()->clear_items();
  shell::Autostart& autostart = context.shell->autostart();
  auto enabled = autostart.is_enabled();
  if (!enabled) return reject(call.responder, ClockError::Failed);
  // Disable is tried only when launch at sign-in is on; an unreadable setting or a failed disable
  // both answer Failed.
  if (*enabled && !autostart.disable()) return reject(call.responder, ClockError::Failed);

  auto snapshot = with_store(state, [&](sqlite::Database& db, clock::KnownRow& known) {
    // Writes with no document in place of the page's data, under the same expected check that
    // commit_state uses.
    return clock::write_snapshot(db, *expected, std::nullopt, known);
  });
  // Options go back to their defaults only when the write succeeded.
  if (snapshot) *state.options.lock() = clock::Options{};
  resolve_snapshot(call.responder, std::move(snapshot));
}

}  // namespace orvane::app
