/*
 * Builds the permission manifests of the application and of the framework plug-ins, defines the
 * two capabilities of window "main", and resolves the capabilities' permission identifiers into
 * the grant table that the command gate consults. manifest_of gives each command one allow- and
 * one deny- permission. resolve_grants looks up each named permission through find_permission,
 * turns its commands into gate keys with command_key, and appends one Grant for each allowing
 * capability. Denied keys are collected across all capabilities and erased at the end, so a deny
 * wins over an allow whatever order the capabilities come in. Any identifier that does not resolve
 * aborts the process.
 */
#include "config/permission_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <span>
#include <string_view>

namespace orvane::config {
namespace {

// The names the application's manifest has permissions for, in alphabetical
// order. "acceptance_macos" and "acceptance_update" name no command; they
// keep their permissions so that the manifest's identifiers stay stable.
constexpr std::string_view kAppCommands[] = {
    "acceptance_macos",
    "acceptance_update",
    "clear_state",
    "commit_state",
    "desktop_options",
    "desktop_update",
    "logging_convert_legacy",
    "logging_read_backup",
    "logging_request",
    "logging_save_backup",
    "logging_share_card",
    "open_publication",
    "quit_app",
    "read_backup",
    "read_state",
    "replace_reminders",
    "save_backup",
    "set_desktop_options",
    "system_time_zone",
};

// One plug-in's manifest name and the commands its permissions cover; an empty command list gives
// a manifest with no permissions.
struct FrameworkManifest {
  std::string_view name;
  std::vector<std::string_view> commands;
};

// The framework's manifests hold the commands a page could name; only the
// six under capability "main" are granted, and the shell answers only those.
const FrameworkManifest kFrameworkManifests[] = {
    {"core", {}},
    {"core:app", {"app_hide", "app_show", "name", "version"}},
    {"core:event", {"emit", "emit_to", "listen", "unlisten"}},
    {"core:image", {"from_bytes", "rgba", "size"}},
    {"core:menu", {"append", "new", "popup"}},
    {"core:path", {"basename", "join", "resolve", "resolve_directory"}},
    {"core:resources", {"close"}},
    {"core:tray", {"new", "set_icon", "set_menu", "set_tooltip"}},
    {"core:webview", {"create_webview_window", "print", "set_webview_zoom", "webview_close"}},
    {"core:window",
     {"close", "destroy", "hide", "is_fullscreen", "maximize", "minimize", "set_focus",
      "set_fullscreen", "set_position", "set_size", "show", "start_dragging"}},
    {"autostart", {"disable", "enable", "is_enabled"}},
    {"notification", {"is_permission_granted", "notify", "request_permission"}},
    {"opener", {"open_path", "open_url", "reveal_item_in_dir"}},
    {"updater", {"check", "download", "download_and_install", "install"}},
};

constexpr std::string_view kCorePrefix = "core:";

// Writes which constant failed to stderr and aborts. Being noreturn lets find_permission end after
// its loop without returning a value.
[[noreturn]] void broken_constant(std::string_view what, std::string_view name) {
  std::fprintf(stderr, "configuration: %.*s %.*s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(name.size()), name.data());
  std::abort();
}

// "set_desktop_options" -> "set-desktop-options".
std::string kebab(std::string_view command) {
  std::string out(command);
  std::replace(out.begin(), out.end(), '_', '-');
  return out;
}

// The allow- permissions of every command, then the deny- permissions.
Manifest manifest_of(std::string_view name, std::span<const std::string_view> commands) {
  // Example: command "quit_app" gives "allow-quit-app", which allows quit_app, and
  // "deny-quit-app", which denies it. A manifest of n commands therefore holds 2n permissions.
  Manifest manifest{std::string(name), {}};
  for (std::string_view command : commands) {
    manifest.permissions.push_back({"allow-" + kebab(command), {std::string(command)}, {}});
  }
  for (std::string_view command : commands) {
    manifest.permissions.push_back({"deny-" + kebab(command), {}, {std::string(command)}});
  }
  return manifest;
}

// How the gate keys a command of the manifest: application commands bare,
// the others as "plugin:<plug-in>|<command>".
std::string command_key(std::string_view manifest, std::string_view command) {
  // Example: ("core:event", "listen") becomes "plugin:event|listen", ("autostart", "enable")
  // becomes "plugin:autostart|enable", and an application command such as "quit_app" stays bare.
  if (manifest == kAppManifest) return std::string(command);
  if (manifest.starts_with(kCorePrefix)) manifest.remove_prefix(kCorePrefix.size());
  return "plugin:" + std::string(manifest) + "|" + std::string(command);
}

const Permission& find_permission(const ManifestTable& manifests, std::string_view identifier,
                                  std::string_view& manifest_name) {
  // The split is at the last colon, so "core:event:allow-listen" gives manifest "core:event" and
  // permission "allow-listen". An identifier without a colon, such as "allow-quit-app", belongs to
  // the application's manifest. manifest_name then views into `identifier` or kAppManifest.
  const std::size_t colon = identifier.rfind(':');
  manifest_name = colon == std::string_view::npos ? kAppManifest : identifier.substr(0, colon);
  const std::string_view permission =
      colon == std::string_view::npos ? identifier : identifier.substr(colon + 1);
  auto manifest = manifests.find(manifest_name);
  if (manifest == manifests.end()) broken_constant("no manifest for permission", identifier);
  // Linear search; the first permission whose identifier matches is returned.
  for (const Permission& p : manifest->second.permissions) {
    if (p.identifier == permission) return p;
  }
  broken_constant("no such permission", identifier);
}

}  // namespace

ManifestTable permission_manifests() {
  ManifestTable manifests;
  // The application's manifest is keyed by kAppManifest, the same name find_permission uses for
  // identifiers without a colon.
  manifests.emplace(kAppManifest, manifest_of(kAppManifest, kAppCommands));
  for (const FrameworkManifest& m : kFrameworkManifests) {
    manifests.emplace(m.name, manifest_of(m.name, m.commands));
  }
  return manifests;
}

// The four private-log permissions sit in their own capability. resolve_grants merges both
// capabilities' grants under each command key.
std::vector<Capability> main_window_capabilities() {
  return {
      {"main",
       "The bundled page's own commands, event listening, full screen and the notification "
       "permission, for the main window.",
       true,
       {"main"},
       {"allow-clear-state", "allow-commit-state", "allow-desktop-options", "allow-desktop-update",
        "allow-open-publication", "allow-quit-app", "allow-read-backup", "allow-read-state",
        "allow-replace-reminders", "allow-save-backup", "allow-set-desktop-options",
        "allow-system-time-zone", "core:event:allow-listen", "core:event:allow-unlisten",
        "core:window:allow-is-fullscreen", "core:window:allow-set-fullscreen",
        "notification:allow-is-permission-granted", "notification:allow-request-permission"}},
      {"desktop-logging",
       "Encrypted local tracker operations, restricted to the main bundled window.",
       true,
       {"main"},
       {"allow-logging-request", "allow-logging-read-backup", "allow-logging-save-backup",
        "allow-logging-convert-legacy"}},
  };
}

GrantTable resolve_grants(const ManifestTable& manifests, const std::vector<Capability>& capabilities) {
  GrantTable grants;
  // std::less<> lets the set compare keys without building temporaries; the set also collapses a
  // command that is denied more than once.
  std::set<std::string, std::less<>> denied;
  for (const Capability& capability : capabilities) {
    for (const std::string& identifier : capability.permissions) {
      std::string_view manifest;
      const Permission& permission = find_permission(manifests, identifier, manifest);
      for (const std::string& command : permission.allow) {
        // A command allowed by two capabilities gets two Grant entries under one key, and
        // is_granted accepts if any one of them matches.
        grants[command_key(manifest, command)].push_back({capability.windows, capability.local});
      }
      for (const std::string& command : permission.deny) denied.insert(command_key(manifest, command));
    }
  }
  // Erasing only after every capability is read means a deny removes a command's grants even when
  // an allow comes after it.
  for (const std::string& key : denied) grants.erase(key);
  return grants;
}

}  // namespace orvane::config
