/*
 * Reads and writes the desktop options on the main thread. A read copies the in-memory options and
 * replaces autostart with the system registration. A write checks the argument first, then applies
 * autostart and plan clearing, stores the row under the store lock, and only then replaces the
 * in-memory options.
 */
#include "app/options_commands.h"

#include "app/reject_code.h"

namespace orvane::app {

using clock::ClockError;

void desktop_options(AppContext& context, shell::Invocation& call) {
  clock::State& state = state_of(context);
  clock::Options options = *state.options.lock();
  auto enabled = context.shell->autostart().is_enabled();
  if (!enabled) return reject(call.responder, ClockError::Failed);
  options.autostart = *enabled;
  call.responder.resolve(clock::options_to_json(options));
}

void set_desktop_options(AppContext& context, shell::Invocation& call) {
  clock::State& state = state_of(context);
  auto argument = shell::argument(call, "options");
  if (!argument) return call.responder.reject(argument.error());
  auto requested = clock::read_options(**argument);
  if (!requested) {
    return call.responder.reject(shell::wrong_argument_text(call.command, "options", requested.error()));
  }

  shell::Autostart& autostart = context.shell->autostart();
  auto enabled = autostart.is_enabled();
  if (!enabled) return reject(call.responder, ClockError::Failed);
  // The registration is touched only when it differs from the request, so an unchanged value makes
  // no enable or disable call.
  if (requested->autostart != *enabled) {
    auto changed = requested->autostart ? autostart.enable() : autostart.disable();
    if (!changed) return reject(call.responder, ClockError::Failed);
  }
  if (!requested->notifications) state.plan.lock()->clear_items();
  {
    auto store = state.store.lock();
    if (auto* error = std::get_if<ClockError>(&store->connection)) return reject(call.responder, *error);
    if (!clock::store_options(std::get<sqlite::Database>(store->connection), *requested)) {
      return reject(call.responder, ClockError::Failed);
    }
  }
  *state.options.lock() = *requested;
  call.responder.resolve(nullptr);
}

}  // namespace orvane::app
