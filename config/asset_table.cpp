#include <algorithm>

#include "config/app_config.h"

namespace orvane::config {

// The generator writes the table sorted by path.
const Asset* AssetTable::find(std::string_view path) const {
  auto it = std::lower_bound(assets.begin(), assets.end(), path,
                             [](const Asset& asset, std::string_view p) { return asset.path < p; });
  return it != assets.end() && it->path == path ? &*it : nullptr;
}

}  // namespace orvane::config
