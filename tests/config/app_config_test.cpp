/*
 * These tests check the configuration returned by config() against fixed values: identity and
 * package data, the main window, the content security policy, the updater settings taken from
 * build macros, and the capabilities. They then check the permission manifests, keyed by name,
 * with the application manifest holding allow entries followed by deny entries. The last test
 * checks resolve_grants, which builds a grant table from capabilities through the manifests; a
 * deny overrides an allow, and an unknown permission or manifest ends the process.
 */
#include "config/app_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "built_config.h"
#include "config/permission_tables.h"

namespace orvane::config {
namespace {

using testing::config;

// The version text and the numeric major, minor and patch are checked separately, so both must
// change together.
TEST(AppConfig, IdentityAndPackage) {
  EXPECT_EQ(config().identity.product_name, "Orvane");
  EXPECT_EQ(config().identity.version, "0.1.3");
  EXPECT_EQ(config().identity.identifier, "app.orvane.desktop");
  const PackageInfo& package = config().package;
  EXPECT_EQ(package.name, "Orvane");
  EXPECT_EQ(std::vector<int>({package.major, package.minor, package.patch}), std::vector<int>({0, 1, 3}));
  EXPECT_TRUE(package.authors.empty());
  EXPECT_EQ(package.description, "Local daily schedule clock");
  EXPECT_EQ(package.package_name, "orvane-desktop");
}

TEST(AppConfig, MainWindowIsANormalResizableWindowWithAMinimumOnly) {
  const WindowDef& w = config().window;
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "Orvane");
  EXPECT_EQ(w.width, 1100.0);
  EXPECT_EQ(w.height, 900.0);
  EXPECT_EQ(w.min_width, 360.0);
  EXPECT_EQ(w.min_height, 600.0);
  // All four must test false, so the window has a minimum size but no maximum size or fixed
  // position.
  EXPECT_FALSE(w.max_width || w.max_height || w.x || w.y);
  // Packing the flags into one list checks them all, but a failure does not say which flag failed.
  for (bool on : {w.resizable, w.maximizable, w.minimizable, w.closable, w.focus, w.focusable, w.visible,
                  w.decorations, w.shadow, w.drag_drop_enabled, w.general_autofill_enabled}) {
    EXPECT_TRUE(on);
  }
  for (bool off : {w.center, w.fullscreen, w.maximized, w.transparent, w.always_on_top, w.always_on_bottom,
                   w.visible_on_all_workspaces, w.content_protected, w.skip_taskbar, w.incognito,
                   w.zoom_hotkeys_enabled, w.browser_extensions_enabled, w.javascript_disabled,
                   w.use_https_scheme}) {
    EXPECT_FALSE(off);
  }
}

TEST(AppConfig, ContentSecurityPolicyAllowsOnlyTheOwnOrigin) {
  // The comparison is exact, so adding, removing or reordering any directive fails the test.
  EXPECT_EQ(config().csp,
            "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' blob:; "
            "connect-src 'none'; media-src 'self' blob:; font-src 'self'; base-uri 'none'; "
            "form-action 'none'; object-src 'none'; frame-src 'none'");
}

TEST(AppConfig, UpdaterSettingsComeFromTheBuild) {
  // The build's endpoint and public key macros are spliced into the expected text, so the test
  // follows whatever the build defines.
  EXPECT_EQ(to_json_text(config().updater),
            std::string(R"({"endpoints":[")") + ORVANE_UPDATE_ENDPOINT + R"("],"pubkey":")" +
                ORVANE_UPDATE_PUBKEY + R"(","requireSignedVersion":true,"windows":{"installMode":"passive"}})");
}

TEST(AppConfig, CapabilitiesAreMainAndDesktopLogging) {
  // The names must be in the same order as capabilities: index 0 is main and index 1 is
  // desktop-logging.
  EXPECT_EQ(config().capability_names, (std::vector<std::string>{"main", "desktop-logging"}));
  ASSERT_EQ(config().capabilities.size(), 2u);
  const Capability& logging = config().capabilities[1];
  EXPECT_EQ(logging.identifier, "desktop-logging");
  EXPECT_EQ(logging.description, "Encrypted local tracker operations, restricted to the main bundled window.");
  EXPECT_TRUE(logging.local);
  EXPECT_EQ(logging.windows, std::vector<std::string>{"main"});
  EXPECT_EQ(logging.permissions,
            (std::vector<std::string>{"allow-logging-request", "allow-logging-read-backup",
                                      "allow-logging-save-backup", "allow-logging-convert-legacy"}));
  const Capability& main = config().capabilities[0];
  EXPECT_EQ(main.identifier, "main");
  EXPECT_TRUE(main.local);
  EXPECT_EQ(main.windows, std::vector<std::string>{"main"});
  // For main, only the number of permissions, 18, is pinned.
  EXPECT_EQ(main.permissions.size(), 18u);
}

TEST(PermissionManifests, FifteenKeyedByName) {
  std::vector<std::string> names;
  for (const auto& [name, manifest] : config().manifests) {
    EXPECT_EQ(manifest.name, name);
    names.push_back(name);
  }
  // The expected list is in ascending byte order: '_' sorts before lower-case letters, and "core"
  // sorts before "core:app". The test therefore relies on the table iterating in key order.
  EXPECT_EQ(names, (std::vector<std::string>{"__app-acl__", "autostart", "core", "core:app", "core:event",
                                             "core:image", "core:menu", "core:path", "core:resources",
                                             "core:tray", "core:webview", "core:window", "notification",
                                             "opener", "updater"}));
}

TEST(PermissionManifests, ApplicationManifestAllowsThenDeniesEachCommand) {
  // The commands are in the order the manifest holds them. Each stem is the command name with its
  // underscores replaced by hyphens.
  const std::vector<std::pair<std::string, std::string>> commands = {
      {"acceptance_macos", "acceptance-macos"},
      {"acceptance_update", "acceptance-update"},
      {"clear_state", "clear-state"},
      {"commit_state", "commit-state"},
      {"desktop_options", "desktop-options"},
      {"desktop_update", "desktop-update"},
      {"logging_convert_legacy", "logging-convert-legacy"},
      {"logging_read_backup", "logging-read-backup"},
      {"logging_request", "logging-request"},
      {"logging_save_backup", "logging-save-backup"},
      {"logging_share_card", "logging-share-card"},
      {"open_publication", "open-publication"},
      {"quit_app", "quit-app"},
      {"read_backup", "read-backup"},
      {"read_state", "read-state"},
      {"replace_reminders", "replace-reminders"},
      {"save_backup", "save-backup"},
      {"set_desktop_options", "set-desktop-options"},
      {"system_time_zone", "system-time-zone"},
  };
  const Manifest& app = config().manifests.at("__app-acl__");
  // 38 is 19 commands times 2. All allow entries come first and the deny entries follow in the
  // same order, so the deny for command i sits at 19 + i.
  ASSERT_EQ(app.permissions.size(), 38u);
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const auto& [command, stem] = commands[i];
    const Permission& allow = app.permissions[i];
    const Permission& deny = app.permissions[commands.size() + i];
    EXPECT_EQ(allow.identifier, "allow-" + stem);
    EXPECT_EQ(allow.allow, std::vector<std::string>{command});
    EXPECT_TRUE(allow.deny.empty());
    EXPECT_EQ(deny.identifier, "deny-" + stem);
    EXPECT_TRUE(deny.allow.empty());
    EXPECT_EQ(deny.deny, std::vector<std::string>{command});
  }
}

TEST(PermissionManifests, FrameworkManifestsHoldTheGrantedPermissions) {
  const auto has = [](std::string_view manifest, std::string_view permission) {
    // A linear search by identifier through one named manifest's permissions.
    for (const Permission& p : config().manifests.at(std::string(manifest)).permissions) {
      if (p.identifier == permission) return true;
    }
    return false;
  };
  EXPECT_TRUE(has("core:event", "allow-listen"));
  EXPECT_TRUE(has("core:event", "allow-unlisten"));
  EXPECT_TRUE(has("core:event", "allow-emit"));
  EXPECT_TRUE(has("core:window", "allow-is-fullscreen"));
  EXPECT_TRUE(has("core:window", "allow-set-fullscreen"));
  EXPECT_TRUE(has("core:window", "deny-close"));
  EXPECT_TRUE(has("notification", "allow-is-permission-granted"));
  EXPECT_TRUE(has("notification", "allow-request-permission"));
  EXPECT_TRUE(has("updater", "allow-check"));
}

// A grant table comes only from capabilities through manifests.
TEST(ResolveGrants, DenyWinsAndUnknownPermissionsEndTheProcess) {
  const ManifestTable manifests = permission_manifests();
  // One capability allows and denies read_state, and names an emit permission prefixed by its
  // manifest, core:event.
  const GrantTable denied = resolve_grants(
      manifests, {{"c", "", true, {"main"}, {"allow-read-state", "deny-read-state", "core:event:allow-emit"}}});
  // deny-read-state removes read_state even though allow-read-state comes earlier in the list.
  EXPECT_EQ(denied.count("read_state"), 0u);
  // A framework permission is granted under a key of the form "plugin:event|emit", not under its
  // identifier.
  EXPECT_EQ(denied.count("plugin:event|emit"), 1u);
  // An unprefixed identifier resolves through the application manifest, as read_state did above.
  // An unknown one ends the process with "no such permission".
  EXPECT_DEATH(resolve_grants(manifests, {{"c", "", true, {"main"}, {"allow-no-such-command"}}}),
               "no such permission");
  // A prefix that names no manifest ends the process with "no manifest".
  EXPECT_DEATH(resolve_grants(manifests, {{"c", "", true, {"main"}, {"core:nothing:allow-x"}}}),
               "no manifest");
}

}  // namespace
}  // namespace orvane::config
