#pragma once
// What the program's handlers share: the shell, the configuration and the
// managed state registered by the set-up hook.

#include <memory>
#include <optional>

#include "clock/state.h"
#include "config/app_config.h"
#include "app/reminder_thread.h"
#include "logging/logging_threads.h"
#include "logging/private_logging.h"
#include "shell/shell.h"
#include "updates/operations.h"
#include "updates/state.h"

namespace orvane::app {

struct AppContext {
  const config::AppConfig* config = nullptr;
  shell::Shell* shell = nullptr;
  // Registered by prepare_app before the page can send a command.
  std::unique_ptr<desktop_updates::State> updates;
  // What the update operations run with: the compiled values unless a test
  // set its own before the set-up.
  std::optional<desktop_updates::UpdaterEnvironment> updater;
  std::unique_ptr<logging::PrivateLogging> private_logging;
  // The watchdog and the locker; stopped when the event loop ends, and
  // before the private log they lock goes away.
  std::unique_ptr<logging::LoggingThreads> logging_threads;
  std::unique_ptr<clock::State> state;
  // Started last by the set-up; stopped when the event loop ends, and
  // before the state it reads goes away.
  std::unique_ptr<ReminderThread> reminders;
};

// The registered state; its absence is a broken invariant and ends the process.
clock::State& state_of(AppContext& context);
logging::PrivateLogging& private_logging_of(AppContext& context);

}  // namespace orvane::app
