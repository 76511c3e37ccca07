/*
 * Connects the shell's callbacks to the program's handlers. Every lambda captures `context` by
 * reference, so the context must outlive the shell's use of these handlers.
 */
#include "app/app_handlers.h"

#include "app/dispatcher.h"
#include "app/local_navigation.h"
#include "app/prepare.h"
#include "app/window_events.h"

namespace orvane::app {

shell::AppHandlers app_handlers(AppContext& context) {
  shell::AppHandlers handlers;
  handlers.allow_navigation = allow_local_navigation;
  handlers.second_instance = handle_second_instance;
  handlers.dispatch = [&context](shell::Invocation& call) { return dispatch_command(context, call); };
  handlers.reads_arguments_on_worker = is_task_command;
  handlers.holds_secrets = holds_secrets;
  handlers.prepare = [&context](shell::Shell& shell) -> Result<void> {
    return prepare_app(context, shell);
  };
  handlers.page_load = [&context](shell::Shell&) { handle_page_load(context); };
  handlers.window_event = [&context](shell::Shell&, shell::WindowEvent& event) {
    handle_window_event(context, event);
  };
  // The reminder thread is stopped before the logging threads. Either may be missing if set-up did
  // not get that far, hence the checks.
  handlers.loop_ended = [&context](shell::Shell&) {
    if (context.reminders) context.reminders->stop();
    if (context.logging_threads) context.logging_threads->stop();
  };
  return handlers;
}

}  // namespace orvane::app
