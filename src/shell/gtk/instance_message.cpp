/*
 * Tells whether the bytes a peer sent are exactly the show message.
 */
#include "shell/gtk/instance_message.h"

namespace orvane::shell::gtk {

bool is_show_message(std::string_view bytes) { return bytes == kShowMessage; }

}  // namespace orvane::shell::gtk
