#pragma once
// What the app-local origin serves: the page's embedded files, looked up by
// path and decompressed. Knows no WebKit, so it is tested without a display.

#include <string>
#include <string_view>
#include <vector>

#include "config/app_config.h"
#include "support/result.h"

namespace orvane::shell::gtk {

struct ServedAsset {
  std::string mime;
  std::vector<unsigned char> body;
};

// The asset for a request to `uri` on our scheme. Only an address that the
// navigation guard allows (config::is_app_origin_url) is served; the path
// "/" (or none) means
// "/index.html". Query and fragment are ignored. The error says why nothing
// is served.
Result<ServedAsset> serve_asset(const config::AssetTable& assets, std::string_view uri);

}  // namespace orvane::shell::gtk
