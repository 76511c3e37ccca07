#pragma once
// The native side of the page bridge for one web view: the injected script,
// the message handler that hands every command to the gate, the replies, and
// event delivery into the page.

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/command_gate.h"
#include "shell/event_hub.h"
#include "shell/gtk/main_queue.h"

namespace orvane::shell::gtk {

class PageBridge {
 public:
  PageBridge(std::string window_label, CommandGate& gate, std::shared_ptr<MainQueue> queue);
  ~PageBridge();
  PageBridge(const PageBridge&) = delete;
  PageBridge& operator=(const PageBridge&) = delete;

  // The content manager the view must be built with (owned by the bridge).
  WebKitUserContentManager* content_manager() const { return content_; }
  // The view built with it; the bridge forgets it when it is destroyed.
  void attach(WebKitWebView* view);

  // Calls each listener's callback in the page. Main thread.
  void deliver(std::string_view event, std::string_view payload_json,
               const std::vector<Delivery>& deliveries);

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer self);
  Responder responder_for(WebKitScriptMessageReply* reply, JSCContext* js, bool holds_secrets);

  std::string label_;
  CommandGate& gate_;
  std::shared_ptr<MainQueue> queue_;
  WebKitUserContentManager* content_;
  WebKitWebView* view_ = nullptr;
  gulong message_handler_ = 0;
};

}  // namespace orvane::shell::gtk
