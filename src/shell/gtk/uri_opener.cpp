/*
 * Opens https addresses in the default browser: open_uri checks the scheme on the calling thread
 * and has launch run on the main thread through the queue.
 */
#include "shell/gtk/uri_opener.h"

#include <gio/gio.h>

namespace orvane::shell::gtk {
namespace {

Result<void> launch(const std::string& uri) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return {};
  std::string why = error ? error->message : "no program opens this address";
  g_clear_error(&error);
  return fail(why);
}

}  // namespace

Result<void> UriOpener::open_uri(const std::string& uri) {
  gchar* scheme = g_uri_parse_scheme(uri.c_str());
  const bool https = scheme != nullptr && g_ascii_strcasecmp(scheme, "https") == 0;
  g_free(scheme);
  if (!https) return fail("not an https address");
  return call_on_main<Result<void>>(*queue_, [&] { return launch(uri); }, fail("unavailable"));
}

}  // namespace orvane::shell::gtk
