#include "app/prepare.h"

#include <cstdio>
#include <cstdlib>

#include "app/invalidation.h"
#include "app/update_request.h"
#include "app/window_events.h"
#include "logging/vault_setup.h"
#include "support/data_folder.h"

namespace orvane::app {
namespace {

std::string version_text(const config::PackageInfo& package) {
  return std::to_string(package.major) + "." + std::to_string(package.minor) + "." +
         std::to_string(package.patch);
}

// Session locks, log-offs, disconnects and sleep lock the private log.
// Where they cannot be watched the log cannot be kept safe, so it is
// switched off for this run, and the person is told why (on standard error
// and in the page's answers). Until the watch is in place the hooks do not
// count as ready.
void hook_session_changes(AppContext& context, shell::Shell& shell) {
  context.private_logging->lock_hooks_ready = false;
  shell.watch_session(
      [&context](std::string_view) { invalidate_private_logging(context); },
      [&context](Result<void> watching) {
        logging::PrivateLogging& logging = *context.private_logging;
        if (watching) {
          logging.lock_hooks_ready = true;
          return;
        }
        std::fprintf(stderr,
                     "orvane: the login session service (systemd-logind) cannot be reached (%s); "
                     "the private log is off for this run, everything else works without it\n",
                     watching.error().c_str());
        logging.no_session_service = true;
        invalidate_private_logging(context);
        const MutexLock lock(logging.mutex);
        logging.vault.reset();
      });
}

shell::TrayMenu tray_menu(AppContext& context) {
  shell::TrayMenu menu;
  menu.title = context.config->identity.product_name;
  menu.items = {{"show", "Open clock"}, {"quit", "Quit"}};
  menu.chosen = [&context](const std::string& id) { handle_tray_menu(context, id); };
  return menu;
}

}  // namespace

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
  // First the TLS library, before any thread that could start a transfer.
  desktop_updates::init_transfers();
  // Then the update state: the page's start-up waits for its status.
  if (!context.updater) context.updater = shipped_updater_environment(*context.config);
  if (!context.updates) {
    context.updates = std::make_unique<desktop_updates::State>(version_text(context.config->package));
  }
  const std::string& identifier = context.config->identity.identifier;

  // The private log's store. Registering again keeps what is registered.
  if (!context.private_logging) {
    auto logging = std::make_unique<logging::PrivateLogging>();
    {
      const MutexLock held(logging->mutex);
      logging->vault = logging::open_vault(identifier, app_data_dir(identifier));
    }
    context.private_logging = std::move(logging);
    context.logging_threads = std::make_unique<logging::LoggingThreads>(
        *context.private_logging, [&shell] { shell.emit("logging-invalidated", nullptr); });
    // Without the locker and the watchdog an unlocked log would outlive a
    // sleep or a closed window: the program does not run without them.
    if (auto started = context.logging_threads->start(); !started) return started;
    hook_session_changes(context, shell);
  }

  // The clock's store and the options it holds.
  if (!context.state) {
    auto state = std::make_unique<clock::State>();
    clock::ClockStore store = clock::open_clock_store(app_data_dir(identifier));
    if (auto* db = std::get_if<sqlite::Database>(&store)) *state->options.lock() = clock::load_options(*db);
    state->store.lock()->connection = std::move(store);
    context.state = std::move(state);
  }

  if (!context.config->default_icon) return fail("missing icon");
  if (auto tray = shell.show_tray(tray_menu(context)); !tray) return tray;

  if (!context.reminders) {
    context.reminders = std::make_unique<ReminderThread>(shell, *context.state);
    context.reminders->start();
  }
  return {};
}

}  // namespace orvane::app
