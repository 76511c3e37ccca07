#include "shell/gtk/page_bridge.h"

#include <optional>
#include <string_view>
#include <utility>

#include "shell/gtk/page_script.h"
#include "shell/gtk/posted_message.h"
#include "shell/page_message.h"
#include "support/json.h"
#include "support/json_canonical.h"
#include "support/secret_memory.h"

namespace orvane::shell::gtk {
namespace {

// A reply the page waits for. Answered and freed exactly once, on the main
// thread.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* js;
  bool holds_secrets;  // the command's answer may hold the private log's secrets
};

// The value may be the private log's records: its text is written into
// wiping memory, and for a command that may answer secrets the tree's
// strings are zeroed once the text has been handed over, so neither stays
// behind in freed memory.
void answer(PendingReply* pending, Answer& result) {
  // None for a value that is not representable as JSON text (bad UTF-8).
  std::optional<SecretChars> text = std::move(result.text);
  if (result.ok && !text) text = to_json_text_secret(result.value);
  if (text) {
    // NUL-ended, and the JSON text holds no other NUL (control characters
    // are escaped), so it is whole as a C string.
    JSCValue* value = jsc_value_new_string(pending->js, text->data());
    webkit_script_message_reply_return_value(pending->reply, value);
    g_object_unref(value);
  } else {
    const std::string error = page_error_text(result.ok ? "failed" : result.error);
    webkit_script_message_reply_return_error_message(pending->reply, error.c_str());
  }
  const bool held_secrets = pending->holds_secrets;
  if (held_secrets) wipe_json_strings(result.value);
  webkit_script_message_reply_unref(pending->reply);
  g_object_unref(pending->js);
  delete pending;
  // Writing the text copied it through the vector registers.
  if (held_secrets) wipe_vector_registers();
}

}  // namespace

PageBridge::PageBridge(std::string window_label, CommandGate& gate,
                       std::shared_ptr<MainQueue> queue)
    : label_(std::move(window_label)),
      gate_(gate),
      queue_(std::move(queue)),
      content_(webkit_user_content_manager_new()) {
  const std::string_view source = page_bridge_script();
  const std::string script_text(source);
  WebKitUserScript* script =
      webkit_user_script_new(script_text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, script);
  webkit_user_script_unref(script);

  webkit_user_content_manager_register_script_message_handler_with_reply(content_,
                                                                         kMessageHandlerName, nullptr);
  const std::string signal = std::string("script-message-with-reply-received::") + kMessageHandlerName;
  message_handler_ = g_signal_connect(content_, signal.c_str(), G_CALLBACK(on_message), this);
}

PageBridge::~PageBridge() {
  if (view_ != nullptr) g_object_remove_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
  g_signal_handler_disconnect(content_, message_handler_);
  g_object_unref(content_);
}

void PageBridge::attach(WebKitWebView* view) {
  view_ = view;
  g_object_add_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
}

Responder PageBridge::responder_for(WebKitScriptMessageReply* reply, JSCContext* js,
                                     bool holds_secrets) {
  auto* pending = new PendingReply{webkit_script_message_reply_ref(reply),
                                   JSC_CONTEXT(g_object_ref(js)), holds_secrets};
  return Responder([queue = queue_, pending](Answer result) {
    if (queue->on_main_thread()) return answer(pending, result);
    // If the loop has already ended the reply is left unanswered: the page
    // is going away with the process.
    queue->post([pending, result = std::move(result)]() mutable { answer(pending, result); });
  });
}

gboolean PageBridge::on_message(WebKitUserContentManager*, JSCValue* message,
                                WebKitScriptMessageReply* reply, gpointer self) {
  auto* bridge = static_cast<PageBridge*>(self);
  auto parsed = read_posted_message(message);
  // A message that could not be read may have held anything.
  const bool holds_secrets = !parsed || bridge->gate_.holds_secrets(parsed->key);
  Responder responder = bridge->responder_for(reply, jsc_value_get_context(message), holds_secrets);
  if (!parsed) {
    responder.reject(parsed.error());
    return TRUE;
  }
  const gchar* uri = bridge->view_ ? webkit_web_view_get_uri(bridge->view_) : nullptr;
  Caller caller{bridge->label_, uri ? uri : ""};
  bridge->gate_.handle(caller, std::move(parsed->key), std::move(parsed->args_json), std::move(responder));
  // The gate owns the argument text now; a short one left its bytes behind.
  wipe_text(parsed->args_json);
  return TRUE;
}

void PageBridge::deliver(std::string_view event, std::string_view payload_json,
                         const std::vector<Delivery>& deliveries) {
  if (view_ == nullptr || deliveries.empty()) return;
  const std::string event_json = to_json_text(Json(std::string(event)));
  for (const Delivery& delivery : deliveries) {
    const std::string script = dispatch_script(delivery.handler, event_json, delivery.listener, payload_json);
    webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  }
}

}  // namespace orvane::shell::gtk
