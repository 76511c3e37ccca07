#pragma once
// The web view of window "main" with the settings the page needs and
// nothing more: no GPU compositing (the page is 2-D), no pop-ups, no
// developer tools outside automation, sound without a gesture (chimes).

#include <webkit2/webkit2.h>

#include "shell/command_gate.h"

namespace orvane::shell::gtk {

struct WebViewOptions {
  bool automation = false;  // driven by WebDriver (test build only)
  bool javascript = true;
  bool webkit_default_acceleration = false;  // benchmarks only (test build)
  // Decides the page's own Notification permission; outlives the view.
  NotificationPermission* notifications = nullptr;
};

// A floating reference, like any new widget.
WebKitWebView* create_web_view(WebKitWebContext* context, WebKitUserContentManager* content,
                               const WebViewOptions& options);

}  // namespace orvane::shell::gtk
