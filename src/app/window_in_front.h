#pragma once
// Whether window "main" is in front of the user: visible, focused and not
// minimised, asked of the window system in that order. Reminders stay quiet
// then, and the private log's file commands run only then.

#include "shell/shell.h"

namespace orvane::app {

// Main thread only; false as soon as one answer is no, and without a window.
bool main_window_in_front(shell::Shell& shell);

}  // namespace orvane::app
