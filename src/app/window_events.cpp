#include "app/window_events.h"

namespace orvane::app {

void handle_second_instance(shell::Shell& shell) {
  shell::Window* window = shell.main_window();
  if (window == nullptr) return;
  window->show();
  window->focus();
}

void handle_page_load(AppContext&) {}

void handle_window_event(AppContext& context, shell::WindowEvent& event) {
  if (event.kind == shell::WindowEventKind::CloseRequested) {
    event.prevent_close = true;
    context.shell->request_exit(0);
  }
}

}  // namespace orvane::app
