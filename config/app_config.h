#pragma once
// The application configuration compiled into the program: identity, window
// "main", content security policy, permission tables, package information,
// updater settings, the page's embedded assets and the default window icon.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/json.h"

namespace orvane::config {

// The app-local origin the shell serves the page from: our own scheme word
// with host "localhost", no port, no user information.
inline constexpr std::string_view kSchemeWord = "clock";
inline constexpr std::string_view kAppOrigin = "clock://localhost";

// True when `url` is exactly that origin followed by nothing or by a path,
// query or fragment; path, query and fragment are not looked at. The
// navigation guard and the asset scheme both go by it.
bool is_app_origin_url(std::string_view url);

struct Identity {
  std::string product_name;  // "Orvane"
  std::string version;       // "0.1.3"
  std::string identifier;    // "app.orvane.desktop"
};

struct WindowDef {
  std::string label;  // "main"
  std::string url;    // "index.html"
  std::string title;  // "Orvane"
  double width = 0, height = 0;
  double min_width = 0, min_height = 0;
  std::optional<double> max_width, max_height, x, y;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool focus = true, focusable = true, visible = true, decorations = true, shadow = true;
  bool drag_drop_enabled = true, general_autofill_enabled = true;
  bool center = false, fullscreen = false, maximized = false, transparent = false;
  bool always_on_top = false, always_on_bottom = false, visible_on_all_workspaces = false;
  bool content_protected = false, skip_taskbar = false, incognito = false;
  bool zoom_hotkeys_enabled = false, browser_extensions_enabled = false;
  bool javascript_disabled = false, use_https_scheme = false;
};

struct Permission {
  std::string identifier;
  std::vector<std::string> allow;
  std::vector<std::string> deny;
};

struct Manifest {
  std::string name;
  std::vector<Permission> permissions;  // in their stated order
};

struct Capability {
  std::string identifier;
  std::string description;
  bool local = true;
  std::vector<std::string> windows;
  std::vector<std::string> permissions;
};

struct Grant {
  std::vector<std::string> windows;  // glob patterns matched against the window label
  bool local = true;                 // only the app-local page
};

// Command key to its grants. Application commands are keyed by their bare
// name, framework commands by "plugin:<plug-in>|<command>".
using GrantTable = std::map<std::string, std::vector<Grant>, std::less<>>;

struct PackageInfo {
  std::string name;  // "Orvane"
  int major = 0, minor = 0, patch = 0;
  std::vector<std::string> authors;
  std::string description;
  std::string package_name;
};

// One page file, stored brotli-compressed.
struct Asset {
  std::string_view path;  // "/index.html", "/assets/…"
  std::string_view mime;
  std::span<const std::uint8_t> compressed;
  std::size_t size = 0;  // decompressed length
};

struct AssetTable {
  std::span<const Asset> assets;
  const Asset* find(std::string_view path) const;
};

// The default window icon as PNG bytes (the tray uses it too).
struct Icon {
  std::span<const std::uint8_t> png;
  int width = 0, height = 0;
};

struct AppConfig {
  Identity identity;
  WindowDef window;
  std::string csp;
  std::vector<std::string> capability_names;  // "main", "desktop-logging"
  std::vector<Capability> capabilities;
  std::map<std::string, Manifest, std::less<>> manifests;
  GrantTable grants;
  PackageInfo package;
  Json updater;  // the `updater` plug-in settings, members in their order
  // The public DOI resolver's https origin, no path: research publications
  // open at doi_resolver + "/" + DOI.
  std::string doi_resolver;
  AssetTable assets;
  std::optional<Icon> default_icon;
};

AppConfig build_app_config(const AssetTable& assets);

// The program's name, version (the build's project version) and identifier,
// without the rest of the configuration: what `--version` prints.
Identity program_identity();

// The table generated from the built page at compile time.
const AssetTable& embedded_assets();

// The plain-text copy of the configuration document (indented JSON, CRLF).
std::string_view plain_text_config();

// The updater's public key (`plugins.updater.pubkey`) read from a
// configuration document such as plain_text_config().
Result<std::string> updater_pubkey(std::string_view config_text);

// True when `key` may be called by window `label` from a page whose context
// is app-local (`local`) or not.
bool is_granted(const GrantTable& grants, std::string_view key, std::string_view label, bool local);

// The refusal text of the permission check.
std::string acl_refusal_text(std::string_view key);

}  // namespace orvane::config
