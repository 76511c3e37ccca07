#pragma once
// Keeps window "main" on the app-local page: every navigation (any frame)
// passes the program's rule, no new window ever opens, nothing downloads,
// and the context menu offers no way around either.

#include <webkit2/webkit2.h>

#include <functional>
#include <string_view>

namespace orvane::shell::gtk {

using NavigationRule = std::function<bool(std::string_view url)>;

// `rule` must outlive the view.
void guard_navigation(WebKitWebView* view, const NavigationRule& rule);

}  // namespace orvane::shell::gtk
