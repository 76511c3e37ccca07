#include "app/prepare.h"

#include <cstdlib>

#include "logging/vault_setup.h"
#include "support/data_folder.h"

namespace orvane::app {

clock::State& state_of(AppContext& context) {
  if (!context.state) std::abort();
  return *context.state;
}

logging::PrivateLogging& private_logging_of(AppContext& context) {
  if (!context.private_logging) std::abort();
  return *context.private_logging;
}

Result<void> prepare_app(AppContext& context, shell::Shell& shell) {
  context.shell = &shell;
  const std::string& identifier = context.config->identity.identifier;

  // The private log's store. Registering again keeps what is registered.
  if (!context.private_logging) {
    auto logging = std::make_unique<logging::PrivateLogging>();
    logging->vault = logging::open_vault(identifier, app_data_dir(identifier));
    context.private_logging = std::move(logging);
  }

  // The clock's store and the options it holds.
  if (!context.state) {
    auto state = std::make_unique<clock::State>();
    state->store.value = clock::open_clock_store(app_data_dir(identifier));
    if (auto* db = std::get_if<sqlite::Database>(&state->store.value)) {
      state->options.value = clock::load_options(*db);
    }
    context.state = std::move(state);
  }

  if (!context.config->default_icon) return fail("missing icon");
  return {};
}

}  // namespace orvane::app
