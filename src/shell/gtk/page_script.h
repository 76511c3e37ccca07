#pragma once
// The scripts the shell runs in the page. Toolkit-free, so tests check them
// without a display.

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::shell::gtk {

// The page's side of the bridge (page_bridge.js), injected at document start.
std::string_view page_bridge_script();

// The name the page posts to: window.webkit.messageHandlers.<name>.
inline constexpr char kMessageHandlerName[] = "orvane";

// The call that delivers one event to one listener. `event_json` and
// `payload_json` are JSON texts, spliced in as literals: nothing is evaluated
// from text at run time.
std::string dispatch_script(std::uint64_t handler, std::string_view event_json,
                            std::uint64_t listener, std::string_view payload_json);

}  // namespace orvane::shell::gtk
