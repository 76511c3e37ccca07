#include "shell/gtk/asset_source.h"

#include <brotli/decode.h>
#include <glib.h>

namespace orvane::shell::gtk {
namespace {

struct ParsedUri {
  std::string scheme, host, path;
  bool has_port = false, has_user = false;
};

Result<ParsedUri> parse_uri(std::string_view uri) {
  // GLib reads the address up to its first NUL; the rest would go unread.
  if (uri.find('\0') != std::string_view::npos) return fail("malformed address: NUL byte");
  const std::string text(uri);
  GError* error = nullptr;
  GUri* parsed = g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, &error);
  if (parsed == nullptr) {
    std::string why = error->message;
    g_error_free(error);
    return fail("malformed address: " + why);
  }
  ParsedUri out;
  out.scheme = g_uri_get_scheme(parsed);
  out.host = g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
  out.path = g_uri_get_path(parsed);
  out.has_port = g_uri_get_port(parsed) != -1;
  out.has_user = g_uri_get_userinfo(parsed) != nullptr;
  g_uri_unref(parsed);
  return out;
}

}  // namespace

Result<ServedAsset> serve_asset(const config::AssetTable& assets, std::string_view uri) {
  // The origin is decided on the address's own bytes, by the navigation
  // guard's rule: GUri would decode "local%68ost", take "localhost:" as no
  // port and stop at a NUL byte.
  if (!config::is_app_origin_url(uri)) return fail("not the app-local origin: " + std::string(uri));
  auto parsed = parse_uri(uri);
  if (!parsed) return Error{parsed.error()};
  if (parsed->scheme != config::kSchemeWord || parsed->host != "localhost" || parsed->has_port ||
      parsed->has_user) {
    return fail("not the app-local origin: " + std::string(uri));
  }
  const std::string path = parsed->path.empty() || parsed->path == "/" ? "/index.html" : parsed->path;
  const config::Asset* asset = assets.find(path);
  if (asset == nullptr) return fail("no such page file: " + path);

  ServedAsset served{std::string(asset->mime), std::vector<unsigned char>(asset->size)};
  if (asset->size == 0) return served;
  std::size_t decoded = asset->size;
  const BrotliDecoderResult result =
      BrotliDecoderDecompress(asset->compressed.size(), asset->compressed.data(), &decoded,
                              served.body.data());
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset->size) {
    return fail("damaged page file: " + path);
  }
  return served;
}

}  // namespace orvane::shell::gtk
