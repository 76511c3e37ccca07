#pragma once
// The one message a later launch sends the running instance over its socket,
// and the check of what arrived. Kept apart from the socket code so the check
// runs on plain bytes.

#include <cstddef>
#include <string_view>

namespace orvane::shell::gtk {

inline constexpr std::string_view kShowMessage = "show\n";
// The reader takes at most this many bytes; anything longer is not a "show".
inline constexpr std::size_t kInstanceMessageLimit = 16;

// True when `bytes`, all that the peer sent before closing, is exactly "show\n".
bool is_show_message(std::string_view bytes);

}  // namespace orvane::shell::gtk
