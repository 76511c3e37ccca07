// The navigation guard and the asset scheme on the same address. The guard
// allows exactly our origin, clock://localhost (the scheme in any letter
// case), followed by nothing or by a path, query or fragment, and nothing
// with a space or a control character. The scheme serves a page file only
// for an address the guard allows, and serves it whole.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/local_navigation.h"
#include "config/app_config.h"
#include "fuzz_check.h"
#include "shell/gtk/asset_source.h"

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_our_origin(std::string_view url) {
  const bool plain = std::none_of(url.begin(), url.end(), [](char c) {
    return static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) == 0x7f;
  });
  constexpr std::string_view kScheme = "clock:";
  constexpr std::string_view kAfterScheme = "//localhost";
  if (!plain || url.size() < kScheme.size() + kAfterScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    if (lower(url[i]) != kScheme[i]) return false;
  }
  url.remove_prefix(kScheme.size());
  if (!url.starts_with(kAfterScheme)) return false;
  url.remove_prefix(kAfterScheme.size());
  return url.empty() || url[0] == '/' || url[0] == '?' || url[0] == '#';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view url(reinterpret_cast<const char*>(data), size);
  const bool allowed = orvane::app::allow_local_navigation(url);
  FUZZ_CHECK(allowed == is_our_origin(url));

  const orvane::config::AssetTable& assets = orvane::config::embedded_assets();
  auto served = orvane::shell::gtk::serve_asset(assets, url);
  if (!served) return 0;
  FUZZ_CHECK(allowed);
  const bool known = std::any_of(assets.assets.begin(), assets.assets.end(), [&](const auto& asset) {
    return asset.mime == served->mime && asset.size == served->body.size();
  });
  FUZZ_CHECK(known);
  return 0;
}
