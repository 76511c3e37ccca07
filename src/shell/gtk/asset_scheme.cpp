/*
 * Answers WebKit's requests on the app's URI scheme with the embedded page files.
 * register_asset_scheme gives WebKit the config's address as callback data. on_request passes the
 * requested address to serve_asset. It then either finishes with a file-not-found network error
 * carrying serve_asset's reason, or builds a 200 response with the decoded body, its MIME type and
 * the configured Content-Security-Policy header. The body passes from a heap vector to GBytes to
 * an input stream, and is deleted when the last of these releases it.
 */
#include "shell/gtk/asset_scheme.h"

#include <libsoup/soup.h>

#include <string>

#include "shell/gtk/asset_source.h"

namespace orvane::shell::gtk {
namespace {

void finish_not_found(WebKitURISchemeRequest* request, const std::string& why) {
  GError* error = g_error_new_literal(WEBKIT_NETWORK_ERROR,
                                      WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST, why.c_str());
  // Finishing does not take the error, so it is freed right after.
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto& config = *static_cast<const config::AppConfig*>(data);
  auto served = serve_asset(config.assets, webkit_uri_scheme_request_get_uri(request));
  if (!served) return finish_not_found(request, served.error());

  // The length is read before the move, since the moved-from body may be empty afterwards.
  const gsize length = served->body.size();
  // Moving the vector to the heap keeps its bytes in place without a copy. The free function
  // passed below deletes it once GBytes lets go.
  auto* body = new std::vector<unsigned char>(std::move(served->body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), length, [](gpointer p) { delete static_cast<std::vector<unsigned char>*>(p); },
      body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  // The stream holds its own reference to the bytes, so this one is dropped at once.
  g_bytes_unref(bytes);

  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  // The response holds the stream, so this reference is dropped too.
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response, served->mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy", config.csp.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const config::AppConfig& config) {
  const std::string scheme(config::kSchemeWord);
  // The const_cast only fits the gpointer parameter; on_request reads the config as const. No
  // destroy function is given, so the config is only borrowed.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_request,
                                         const_cast<config::AppConfig*>(&config), nullptr);
  // Secure, so the page is a secure context; CORS-enabled, so its module
  // scripts (loaded in CORS mode) load. Never "local": that breaks modules.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace orvane::shell::gtk
