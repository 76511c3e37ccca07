/*
 * Checks that window "main" is visible, focused and not minimised, stopping at the first no.
 */
#include "app/window_in_front.h"

namespace orvane::app {

bool main_window_in_front(shell::Shell& shell) {
  const shell::Window* window = shell.main_window();
  return window != nullptr && window->is_visible() && window->is_focused() && !window->is_minimised();
}

}  // namespace orvane::app
