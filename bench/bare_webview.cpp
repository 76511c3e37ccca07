// The benchmarks' baseline: a bare WebKitGTK window showing the same built
// page, with nothing of the program around it. One GtkWindow of the
// program's size (1100x900) holding a WebKitWebView on WebKit's default
// context and settings, the built page directory served from disk under the
// program's own origin, and the same benchmark probe as the test build (with
// its two echo handlers, the round-trip baselines: a string answered with
// itself, and the bridge's message shape answered with a fixed JSON text).
//
//   bare_webview <web-dist directory> [--webkit-acceleration] [--stub-bridge] [--hide-on-close]
//
// With --stub-bridge the page also finds a stand-in for the program's bridge
// (stub_bridge.js) whose commands a table of fixed replies answers, the
// replies the program gives on a first start, so the page mounts its
// interface: the baseline of start-up to a usable interface.
//
// With --hide-on-close, closing the window hides it instead of quitting, as
// the program hides to the tray: the baseline of a hidden window's idle cost.
//
// What differs from WebKit's defaults, and why:
//   - the page's origin scheme is registered secure and CORS-enabled, as the
//     program registers it, or its module scripts would not load alike;
//   - the hardware-acceleration policy is the program's (NEVER) unless
//     --webkit-acceleration, so memory and start-up compare like for like.
// No content security policy header and no brotli: the program's own costs
// for those are part of what the benchmark measures.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "config/app_config.h"
#include "shell/gtk/bench_probe.h"
#include "stub_bridge_js.h"

namespace {

struct MimeByExtension {
  const char* extension;
  const char* mime;
};

constexpr MimeByExtension kMimes[] = {
    {".html", "text/html"},      {".js", "text/javascript"}, {".css", "text/css"},
    {".json", "application/json"}, {".svg", "image/svg+xml"}, {".png", "image/png"},
    {".woff2", "font/woff2"},    {".ico", "image/x-icon"},   {".wasm", "application/wasm"},
};

const char* mime_for(std::string_view path) {
  for (const auto& entry : kMimes) {
    if (path.ends_with(entry.extension)) return entry.mime;
  }
  return "application/octet-stream";
}

void finish_missing(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST,
                                      "not found");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// The request's path under the page directory; ".." never leaves it.
void serve_file(WebKitURISchemeRequest* request, gpointer data) {
  const std::string& root = *static_cast<const std::string*>(data);
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path == "/") path = "/index.html";
  if (path.find("..") != std::string::npos) return finish_missing(request);

  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents((root + path).c_str(), &contents, &length, nullptr)) {
    return finish_missing(request);
  }
  GBytes* bytes = g_bytes_new_take(contents, length);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(length));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_content_type(response, mime_for(path));
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

// What the program answers each command of the page's start-up with on a
// first start (no settings stored, every option off, nothing to update), as
// JSON text.
struct FixedReply {
  std::string_view key;
  std::string_view json;
};

constexpr FixedReply kFixedReplies[] = {
    {"desktop_options", R"({"background":false,"notifications":false,"autostart":false})"},
    {"system_time_zone", R"("Etc/UTC")"},
    {"desktop_update",
     R"({"phase":"idle","currentVersion":"0.0.0","version":null,"notes":null,"token":null,)"
     R"("downloaded":0,"total":null,"error":null})"},
    {"read_state", R"({"revision":"empty","data":null})"},
    {"replace_reminders", "null"},
    {"plugin:event|unlisten", "null"},
    {"plugin:window|is_fullscreen", "false"},
    {"plugin:notification|is_permission_granted", "false"},
};

std::string string_item(JSCValue* array, guint index) {
  JSCValue* item = jsc_value_object_get_property_at_index(array, index);
  gchar* text = jsc_value_is_string(item) ? jsc_value_to_string(item) : nullptr;
  std::string value = text != nullptr ? text : "";
  g_free(text);
  g_object_unref(item);
  return value;
}

// [key, argument JSON text] from stub_bridge.js. A listener gets the next
// number; every other key its fixed reply, or the program's refusal text.
gboolean stub_reply(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer) {
  static unsigned listeners = 0;
  const std::string key = jsc_value_is_array(message) ? string_item(message, 0) : "";
  std::string json;
  if (key == "plugin:event|listen") json = std::to_string(++listeners);
  for (const auto& fixed : kFixedReplies) {
    if (fixed.key == key) json = fixed.json;
  }
  if (json.empty()) {
    const std::string refusal = "command " + key + " not found";
    webkit_script_message_reply_return_error_message(reply, refusal.c_str());
    return TRUE;
  }
  JSCValue* value = jsc_value_new_string(jsc_value_get_context(message), json.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
  return TRUE;
}

void add_stub_bridge(WebKitUserContentManager* content) {
  const std::string script_text(kStubBridgeJs);
  WebKitUserScript* script =
      webkit_user_script_new(script_text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "orvane_stub", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::orvane_stub", G_CALLBACK(stub_reply),
                   nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(
        "usage: bare_webview <web-dist directory> [--webkit-acceleration] [--stub-bridge] "
        "[--hide-on-close]\n",
        stderr);
    return 2;
  }
  static const std::string root = argv[1];
  bool webkit_acceleration = false;
  bool stub_bridge = false;
  bool hide_on_close = false;
  for (int i = 2; i < argc; ++i) {
    webkit_acceleration = webkit_acceleration || std::strcmp(argv[i], "--webkit-acceleration") == 0;
    stub_bridge = stub_bridge || std::strcmp(argv[i], "--stub-bridge") == 0;
    hide_on_close = hide_on_close || std::strcmp(argv[i], "--hide-on-close") == 0;
  }
  gtk_init(&argc, &argv);

  const std::string scheme(orvane::config::kSchemeWord);
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve_file,
                                         const_cast<std::string*>(&root), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  if (stub_bridge) add_stub_bridge(content);
  orvane::shell::gtk::BenchProbe probe(content);

  WebKitSettings* settings = webkit_settings_new();
  if (!webkit_acceleration) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  std::fprintf(stderr, "bare_webview: hardware-acceleration policy %d\n",
               static_cast<int>(webkit_settings_get_hardware_acceleration_policy(settings)));
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, "settings", settings,
                                            nullptr));
  g_object_unref(settings);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Orvane");
  gtk_window_set_default_size(GTK_WINDOW(window), 1100, 900);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  if (hide_on_close) g_signal_connect(window, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);
  gtk_widget_show_all(window);

  const std::string uri = std::string(orvane::config::kAppOrigin) + "/index.html";
  webkit_web_view_load_uri(view, uri.c_str());
  gtk_main();
  g_object_unref(content);
  return 0;
}
