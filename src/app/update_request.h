#pragma once
// The page's one road into the update feature, and what the rest of the
// program asks of the update state.

#include <functional>
#include <optional>

#include "app/app_context.h"
#include "shell/invocation.h"
#include "updates/operations.h"
#include "updates/state.h"

namespace orvane::app {

// True exactly while an update installation is being prepared; then the
// program refuses to close or quit.
bool update_installing(desktop_updates::State* updates);

// Sends "desktop-update-state" with the status. The lock is held so the page
// sees the changes in their order.
void emit_update_state(shell::Shell& shell, const desktop_updates::State& updates)
    ORVANE_REQUIRES(updates.mutex);

// What a request reaches beyond the state.
struct UpdateServices {
  shell::Shell& shell;
  const desktop_updates::UpdaterEnvironment& environment;
  // Whether the calling window has the input focus; none when that cannot
  // be read. Asked before the state's lock is taken: the answer comes from
  // the main thread, which may itself be waiting for that lock.
  std::function<std::optional<bool>()> calling_window_focused;
  std::function<void()> lock_private_log;
  // After a started installer step: the program's clean-up, then exit 0.
  std::function<void()> exit_after_install;
};

// `desktop_update`: hands the request to a worker.
void desktop_update(AppContext& context, shell::Invocation& call);

// The request's body, on a worker. A check, download or install answers
// when its operation ends (or "cancelled" as soon as it is superseded);
// status and cancel answer at once.
void handle_update_request(const UpdateServices& services, desktop_updates::State& updates,
                           shell::Invocation& call);

// The values the shipped program runs the updater with, all compiled in.
desktop_updates::UpdaterEnvironment shipped_updater_environment(const config::AppConfig& config);

}  // namespace orvane::app
