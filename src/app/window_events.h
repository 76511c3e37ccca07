#pragma once
// What the window system's events mean for the program.

#include <string>

#include "app/app_context.h"
#include "shell/shell.h"

namespace orvane::app {

// A second launch shows window "main" and gives it the focus.
void handle_second_instance(shell::Shell& shell);

// Window "main" starts loading its page: the update state returns to
// "idle" unless an installation is being prepared, and the private log locks.
void handle_page_load(AppContext& context);

// A close request hides the window with the "background" option on and ends
// the program otherwise; closing and destroying lock the private log. While
// an update installation is being prepared the close is refused and nothing
// else happens.
void handle_window_event(AppContext& context, shell::WindowEvent& event);

// The tray's items: "show" brings the window back, "quit" ends the program
// unless an update installation is being prepared.
void handle_tray_menu(AppContext& context, const std::string& id);

}  // namespace orvane::app
