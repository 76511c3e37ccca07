#pragma once
// WebDriver automation of window "main" (test build, --automation only).
// The driver starts the program and navigates; every new browsing context it
// asks for is window "main"'s one view.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace orvane::shell::gtk {

struct AutomationTarget {
  std::string name;  // reported as browserName
  int major = 0, minor = 0, patch = 0;  // reported as browserVersion
  std::function<WebKitWebView*()> view;  // null once the window is gone
};

// Call after webkit_web_context_set_automation_allowed; `target` must
// outlive the context.
void accept_automation(WebKitWebContext* context, const AutomationTarget& target);

}  // namespace orvane::shell::gtk
