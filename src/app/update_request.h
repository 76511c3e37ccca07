#pragma once
// The page's one road into the update feature, and what the rest of the
// program asks of the update state.

#include "app/app_context.h"
#include "shell/invocation.h"
#include "updates/state.h"

namespace orvane::app {

// True exactly while an update installation is being prepared; then the
// program refuses to close or quit.
bool update_installing(desktop_updates::State* updates);

// Sends "desktop-update-state" with the status. Call with the lock held, so
// the page sees the changes in their order.
void emit_update_state(shell::Shell& shell, const desktop_updates::State& updates);

// `desktop_update`: hands the request to a worker.
void desktop_update(AppContext& context, shell::Invocation& call);

// The request's body, on the worker. "status" and "cancel" are answered in
// full; the operations that reach the network come with the updater.
void handle_update_request(shell::Shell& shell, desktop_updates::State& updates,
                           shell::Invocation& call);

}  // namespace orvane::app
