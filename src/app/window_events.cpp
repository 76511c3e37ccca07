#include "app/window_events.h"

#include "app/invalidation.h"
#include "app/update_request.h"

namespace orvane::app {

void handle_second_instance(shell::Shell& shell) {
  shell::Window* window = shell.main_window();
  if (window == nullptr) return;
  window->show();
  window->focus();
}

void handle_page_load(AppContext& context) {
  if (context.updates) {
    MutexLock lock(context.updates->mutex);
    if (context.updates->status.phase != desktop_updates::Phase::Installing) {
      desktop_updates::reset_to_idle(*context.updates);
    }
  }
  invalidate_private_logging(context);
}

void handle_window_event(AppContext& context, shell::WindowEvent& event) {
  const bool close_requested = event.kind == shell::WindowEventKind::CloseRequested;
  // An installation being prepared keeps the program, and the private log
  // as it is, until the installer takes over.
  if (close_requested && update_installing(context.updates.get())) {
    event.prevent_close = true;
    return;
  }
  invalidate_private_logging(context);
  if (!close_requested) return;

  const bool background = state_of(context).options.lock()->background;
  // Either way the window stays for now: hidden in the tray, or until the
  // loop ends and the shell takes it down.
  event.prevent_close = true;
  if (background) {
    if (shell::Window* window = context.shell->main_window()) window->hide();
    return;
  }
  context.shell->request_exit(0);
}

void handle_tray_menu(AppContext& context, const std::string& id) {
  if (id == "show") {
    handle_second_instance(*context.shell);
  } else if (id == "quit") {
    if (!update_installing(context.updates.get())) context.shell->request_exit(0);
  }
}

}  // namespace orvane::app
