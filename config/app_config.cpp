#include "config/app_config.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "config/generated_data.h"
#include "config/permission_tables.h"
#include "config/png_icon.h"

// Set by the build from its version and its update settings.
#ifndef ORVANE_VERSION
#error "ORVANE_VERSION must be defined by the build"
#endif
#ifndef ORVANE_UPDATE_ENDPOINT
#error "ORVANE_UPDATE_ENDPOINT must be defined by the build"
#endif
#ifndef ORVANE_UPDATE_PUBKEY
#error "ORVANE_UPDATE_PUBKEY must be defined by the build"
#endif
#ifndef ORVANE_DOI_RESOLVER
#error "ORVANE_DOI_RESOLVER must be defined by the build"
#endif

namespace orvane::config {
namespace {

struct Directive {
  std::string_view name;
  std::vector<std::string_view> sources;
};

// The page is served from our own scheme origin only. The command bridge is
// a script message handler and events arrive as evaluated script, neither of
// which is a network request, so the page may connect nowhere. The bridge is
// a user script, which the page's policy does not govern, so no script digest
// is needed either. The one font the page brings is its own file too.
const std::vector<Directive>& policy_directives() {
  static const std::vector<Directive> directives = {
      {"default-src", {"'none'"}},
      {"script-src", {"'self'"}},
      {"style-src", {"'self'"}},
      {"img-src", {"'self'", "blob:"}},
      {"connect-src", {"'none'"}},
      {"media-src", {"'self'", "blob:"}},
      {"font-src", {"'self'"}},
      {"base-uri", {"'none'"}},
      {"form-action", {"'none'"}},
      {"object-src", {"'none'"}},
      {"frame-src", {"'none'"}},
  };
  return directives;
}

std::string content_security_policy() {
  std::string policy;
  for (const Directive& directive : policy_directives()) {
    if (!policy.empty()) policy += "; ";
    policy += directive.name;
    for (std::string_view source : directive.sources) {
      policy += ' ';
      policy += source;
    }
  }
  return policy;
}

WindowDef main_window() {
  WindowDef window;  // the remaining members keep the defaults of a normal window
  window.label = "main";
  window.url = "index.html";
  window.title = "Orvane";
  window.width = 1100;
  window.height = 900;
  window.min_width = 360;
  window.min_height = 600;
  return window;
}

[[noreturn]] void bad_version(std::string_view version) {
  std::fprintf(stderr, "configuration: version %.*s is not major.minor.patch\n",
               static_cast<int>(version.size()), version.data());
  std::abort();
}

// "major.minor.patch", each a plain decimal number.
PackageInfo package_info(std::string_view version) {
  PackageInfo info{"Orvane", 0, 0, 0, {}, "Local daily schedule clock", "orvane-desktop"};
  int* parts[] = {&info.major, &info.minor, &info.patch};
  const char* at = version.data();
  const char* end = version.data() + version.size();
  for (std::size_t i = 0; i < std::size(parts); ++i) {
    if (i > 0 && (at == end || *at++ != '.')) bad_version(version);
    if (at == end || *at < '0' || *at > '9') bad_version(version);
    auto [next, error] = std::from_chars(at, end, *parts[i]);
    if (error != std::errc()) bad_version(version);
    at = next;
  }
  if (at != end) bad_version(version);
  return info;
}

Json updater_settings() {
  Json settings = Json::object();
  settings["endpoints"] = Json::array({ORVANE_UPDATE_ENDPOINT});
  settings["pubkey"] = ORVANE_UPDATE_PUBKEY;
  settings["requireSignedVersion"] = true;
  settings["windows"] = Json::object({{"installMode", "passive"}});
  return settings;
}

}  // namespace

Identity program_identity() { return {"Orvane", ORVANE_VERSION, "app.orvane.desktop"}; }

AppConfig build_app_config(const AssetTable& assets) {
  AppConfig config;
  config.identity = program_identity();
  config.window = main_window();
  config.csp = content_security_policy();
  config.capabilities = main_window_capabilities();
  for (const Capability& capability : config.capabilities) {
    config.capability_names.push_back(capability.identifier);
  }
  config.updater = updater_settings();
  config.doi_resolver = ORVANE_DOI_RESOLVER;
  config.default_icon = icon_from_png(generated::default_icon_png());
  config.package = package_info(config.identity.version);
  config.manifests = permission_manifests();
  config.grants = resolve_grants(config.manifests, config.capabilities);
  config.assets = assets;
  return config;
}

}  // namespace orvane::config
