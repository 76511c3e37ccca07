#include "app/options_commands.h"

namespace orvane::app {

void desktop_options(AppContext& context, shell::Invocation& call) {
  clock::State& state = state_of(context);
  clock::Options options;
  {
    std::lock_guard lock(state.options.mutex);
    options = state.options.value;
  }
  auto enabled = context.shell->autostart().is_enabled();
  if (!enabled) return call.responder.reject("failed");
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
  if (!enabled) return call.responder.reject("failed");
  if (requested->autostart != *enabled) {
    auto changed = requested->autostart ? autostart.enable() : autostart.disable();
    if (!changed) return call.responder.reject("failed");
  }
  if (!requested->notifications) {
    std::lock_guard lock(state.plan.mutex);
    state.plan.value.clear_items();
  }
  {
    std::lock_guard lock(state.store.mutex);
    if (auto* error = std::get_if<std::string>(&state.store.value)) {
      return call.responder.reject(*error);
    }
    if (!clock::store_options(std::get<sqlite::Database>(state.store.value), *requested)) {
      return call.responder.reject("failed");
    }
  }
  {
    std::lock_guard lock(state.options.mutex);
    state.options.value = *requested;
  }
  call.responder.resolve(nullptr);
}

}  // namespace orvane::app
