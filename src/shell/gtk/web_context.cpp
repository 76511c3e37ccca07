#include "shell/gtk/web_context.h"

#include "shell/gtk/asset_scheme.h"
#include "support/data_folder.h"

namespace orvane::shell::gtk {

Result<std::string> web_view_data_dir(const std::string& identifier) {
  auto app_dir = app_data_dir(identifier);
  if (!app_dir) return Error{app_dir.error()};
  const std::string dir = *app_dir + "/webview";
  if (!make_private_directories(dir)) return fail("cannot create " + dir);
  return dir;
}

WebKitWebContext* create_web_context(const config::AppConfig& config, const std::string& data_dir,
                                     bool automation) {
  const std::string cache_dir = data_dir + "/cache";
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  webkit_website_data_manager_set_persistent_credential_storage_enabled(data, FALSE);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);

  // One page, served from memory: little is worth caching between loads.
  // But the page preloads the modules its entry imports, and a preload is
  // an unused resource until the import asks for it: the document viewer's
  // model keeps no unused resources, so it dropped each preload and every
  // such module was fetched (and decompressed) twice on the way to the
  // first paint. The document browser's model keeps them.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
  register_asset_scheme(context, config);

  // The page has nothing to download; a link to a file must not save one.
  g_signal_connect(context, "download-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer) {
                     webkit_download_cancel(download);
                   }),
                   nullptr);

  if (automation) webkit_web_context_set_automation_allowed(context, TRUE);
  return context;
}

}  // namespace orvane::shell::gtk
