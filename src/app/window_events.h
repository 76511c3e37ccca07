#pragma once
// What the window system's events mean for the program.

#include "app/app_context.h"
#include "shell/shell.h"

namespace orvane::app {

// A second launch shows window "main" and gives it the focus.
void handle_second_instance(shell::Shell& shell);

// Window "main" starts loading its page.
void handle_page_load(AppContext& context);

// A close request ends the program; a destroyed window changes nothing more.
void handle_window_event(AppContext& context, shell::WindowEvent& event);

}  // namespace orvane::app
