#include "shell/gtk/bench_probe.h"

#include <cstdio>
#include <string>

#include "shell/gtk/bench_probe_js.h"

namespace orvane::shell::gtk {
namespace {

constexpr char kReportHandler[] = "orvane_bench";
constexpr char kEchoHandler[] = "bench_echo";
constexpr char kShapeEchoHandler[] = "bench_shape_echo";

// A value's text, whole: a NUL byte in it does not end it early.
std::string text_of(JSCValue* value) {
  GBytes* bytes = jsc_value_to_string_as_bytes(value);
  if (bytes == nullptr) return {};
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string text(data == nullptr ? "" : data, size);
  g_bytes_unref(bytes);
  return text;
}

// The bare script-message reply the round trips are judged against.
gboolean echo(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
  webkit_script_message_reply_return_value(reply, message);
  return TRUE;
}

// The bridge's message shape with nothing behind it: it takes the two
// strings of [command, argument JSON text] out as the bridge does and
// answers a fixed JSON text, the one "plugin:window|is_fullscreen" answers.
// Parsing the arguments, the gate and the command are the program's own
// work, so they are left out.
gboolean shape_echo(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
  if (!jsc_value_is_array(message)) {
    webkit_script_message_reply_return_error_message(reply, "not [command, arguments]");
    return TRUE;
  }
  JSCValue* command = jsc_value_object_get_property_at_index(message, 0);
  JSCValue* arguments = jsc_value_object_get_property_at_index(message, 1);
  const bool shaped = jsc_value_is_string(command) && jsc_value_is_string(arguments) &&
                      !text_of(command).empty() && !text_of(arguments).empty();
  g_object_unref(arguments);
  g_object_unref(command);
  if (!shaped) {
    webkit_script_message_reply_return_error_message(reply, "not [command, arguments]");
    return TRUE;
  }
  JSCValue* answer = jsc_value_new_string(jsc_value_get_context(message), "false");
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

}  // namespace

BenchProbe::BenchProbe(WebKitUserContentManager* content)
    : content_(WEBKIT_USER_CONTENT_MANAGER(g_object_ref(content))) {
  const std::string script_text(kBenchProbeJs);
  WebKitUserScript* script =
      webkit_user_script_new(script_text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler(content_, kReportHandler);
  handler_ = g_signal_connect(content_, "script-message-received::orvane_bench",
                              G_CALLBACK(on_report), nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, kEchoHandler, nullptr);
  echo_handler_ = g_signal_connect(content_, "script-message-with-reply-received::bench_echo",
                                   G_CALLBACK(echo), nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, kShapeEchoHandler,
                                                                         nullptr);
  shape_echo_handler_ = g_signal_connect(content_, "script-message-with-reply-received::bench_shape_echo",
                                         G_CALLBACK(shape_echo), nullptr);
}

BenchProbe::~BenchProbe() {
  g_signal_handler_disconnect(content_, shape_echo_handler_);
  webkit_user_content_manager_unregister_script_message_handler(content_, kShapeEchoHandler);
  g_signal_handler_disconnect(content_, echo_handler_);
  webkit_user_content_manager_unregister_script_message_handler(content_, kEchoHandler);
  g_signal_handler_disconnect(content_, handler_);
  webkit_user_content_manager_unregister_script_message_handler(content_, kReportHandler);
  g_object_unref(content_);
}

// [kind, value]: a number is printed with microsecond precision, anything
// else as text.
void BenchProbe::on_report(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  JSCValue* message = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_array(message)) return;
  JSCValue* kind = jsc_value_object_get_property_at_index(message, 0);
  JSCValue* value = jsc_value_object_get_property_at_index(message, 1);
  std::string line = "bench " + text_of(kind) + " ";
  if (jsc_value_is_number(value)) {
    char number[64];
    std::snprintf(number, sizeof number, "%.3f", jsc_value_to_double(value));
    line += number;
  } else {
    line += text_of(value);
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  g_object_unref(value);
  g_object_unref(kind);
}

}  // namespace orvane::shell::gtk
