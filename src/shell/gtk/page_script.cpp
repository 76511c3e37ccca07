/*
 * Supplies the injected bridge script and builds the call that dispatches one event to one page
 * listener.
 */
#include "shell/gtk/page_script.h"

#include "shell/gtk/page_bridge_js.h"

namespace orvane::shell::gtk {

std::string_view page_bridge_script() { return kPageBridgeJs; }

// The JSON arguments go in verbatim, for example (3, "\"x\"", 7, "{}") yields
// window.__orvane_shell.dispatch(3, {event: "x", id: 7, payload: {}});
std::string dispatch_script(std::uint64_t handler, std::string_view event_json,
                            std::uint64_t listener, std::string_view payload_json) {
  std::string script = "window.__orvane_shell.dispatch(";
  script += std::to_string(handler);
  script += ", {event: ";
  script += event_json;
  script += ", id: ";
  script += std::to_string(listener);
  script += ", payload: ";
  script += payload_json;
  script += "});";
  return script;
}

}  // namespace orvane::shell::gtk
