// What window "main" may call: the resolved grant table as the command gate
// consults it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/app_config.h"

namespace orvane::config {
namespace {

// Built once per process in a function-local static, so every test reads the same resolved table.
const GrantTable& grants() {
  static const AppConfig config = build_app_config(embedded_assets());
  return config.grants;
}

// These keys are listed in the order the first test expects the table to iterate them.
const std::vector<std::string> kGrantedKeys = {
    "clear_state",
    "commit_state",
    "desktop_options",
    "desktop_update",
    "logging_convert_legacy",
    "logging_read_backup",
    "logging_request",
    "logging_save_backup",
    "open_publication",
    "plugin:event|listen",
    "plugin:event|unlisten",
    "plugin:notification|is_permission_granted",
    "plugin:notification|request_permission",
    "plugin:window|is_fullscreen",
    "plugin:window|set_fullscreen",
    "quit_app",
    "read_backup",
    "read_state",
    "replace_reminders",
    "save_backup",
    "set_desktop_options",
    "system_time_zone",
};

// The list holds unused application commands and other plugin permissions. It also holds near
// misses of granted keys: different case, a trailing space, an extra path segment, a trailing
// separator and the empty key.
const std::vector<std::string> kRefusedKeys = {
    "logging_share_card",
    "acceptance_update",
    "acceptance_macos",
    "plugin:event|emit",
    "plugin:event|emit_to",
    "plugin:window|close",
    "plugin:window|set_size",
    "plugin:window|hide",
    "plugin:opener|open_url",
    "plugin:updater|check",
    "plugin:autostart|enable",
    "Read_State",
    "read_state ",
    "plugin:core:event|listen",
    "plugin:event|listen|",
    "",
};

TEST(GrantTable, HoldsExactlyTheTwentyTwoKeys) {
  std::vector<std::string> keys;
  // Each granted key must carry exactly one grant, which names only window "main" and is for local
  // pages.
  for (const auto& [key, entries] : grants()) {
    keys.push_back(key);
    ASSERT_EQ(entries.size(), 1u) << key;
    EXPECT_EQ(entries[0].windows, std::vector<std::string>{"main"}) << key;
    EXPECT_TRUE(entries[0].local) << key;
  }
  // Comparing whole vectors checks both the set of keys and the order the table yields them in.
  EXPECT_EQ(keys, kGrantedKeys);
}

TEST(GrantTable, MainWindowOnTheLocalPageMayCallTheGrantedKeys) {
  for (const std::string& key : kGrantedKeys) {
    EXPECT_TRUE(is_granted(grants(), key, "main", true)) << key;
  }
}

TEST(GrantTable, EverythingElseIsRefusedWithTheFrameworkText) {
  for (const std::string& key : kRefusedKeys) {
    EXPECT_FALSE(is_granted(grants(), key, "main", true)) << key;
  }
  // The refusal text embeds the key unchanged between fixed words.
  EXPECT_EQ(acl_refusal_text("logging_share_card"), "Command logging_share_card not allowed by ACL");
  EXPECT_EQ(acl_refusal_text("plugin:event|emit"), "Command plugin:event|emit not allowed by ACL");
}

TEST(GrantTable, GrantedKeysAreRefusedToOtherWindowsAndNonLocalPages) {
  for (const std::string& key : {std::string("read_state"), std::string("plugin:event|listen")}) {
    // Labels must match exactly. Different case, a trailing space, a prefix, an extension and the
    // empty label all fail.
    for (const char* label : {"other", "Main", "main ", "mai", "mainx", ""}) {
      EXPECT_FALSE(is_granted(grants(), key, label, true)) << key << " for " << label;
    }
    // The right window is still refused when its page is not local.
    EXPECT_FALSE(is_granted(grants(), key, "main", false)) << key;
  }
}

// Application commands that have a permission: the sixteen that the page
// uses are granted, the share card and the two without a command are not.
TEST(GrantTable, ApplicationCommands) {
  // There are sixteen granted rows and three refused ones: the share card and the two acceptance
  // commands.
  const std::vector<std::pair<std::string, bool>> rows = {
      {"acceptance_macos", false},      {"acceptance_update", false},   {"clear_state", true},
      {"commit_state", true},           {"desktop_options", true},      {"desktop_update", true},
      {"logging_convert_legacy", true}, {"logging_read_backup", true},  {"logging_request", true},
      {"logging_save_backup", true},    {"logging_share_card", false},  {"open_publication", true},
      {"quit_app", true},               {"read_backup", true},          {"read_state", true},
      {"replace_reminders", true},      {"save_backup", true},          {"set_desktop_options", true},
      {"system_time_zone", true},
  };
  for (const auto& [command, granted] : rows) {
    EXPECT_EQ(is_granted(grants(), command, "main", true), granted) << command;
  }
}

TEST(WindowPattern, GlobsMatchTheWholeLabel) {
  // Builds a one-key table whose only grant holds a single window pattern and is for local pages.
  const auto table_for = [](std::string pattern) {
    return GrantTable{{"k", {Grant{{std::move(pattern)}, true}}}};
  };
  // '*' matches any run of characters, including none, and '?' matches exactly one. The pattern
  // must cover the whole label, so "*n" misses "mains" because that label ends in s. An empty
  // pattern matches only the empty label, and matching is case-sensitive.
  const std::vector<std::tuple<std::string, std::string, bool>> rows = {
      {"*", "anything", true},   {"*", "", true},          {"m?in", "main", true},
      {"m?in", "min", false},    {"ma*", "main", true},    {"ma*", "ma", true},
      {"*n", "main", true},      {"*n", "mains", false},   {"m*i*n", "maxin", true},
      {"m*i*n", "mxn", false},   {"a*b*c", "aXbYbZc", true}, {"", "", true},
      {"", "main", false},       {"main", "main", true},   {"main", "MAIN", false},
  };
  for (const auto& [pattern, label, matches] : rows) {
    EXPECT_EQ(is_granted(table_for(pattern), "k", label, true), matches) << pattern << " ~ " << label;
  }
}

TEST(WindowPattern, AnyOfSeveralGrantsOrPatternsSuffices) {
  // Key k has three grants: one for window a, one for b or main, and one for c that is not local.
  const GrantTable table = {{"k", {Grant{{"a"}, true}, Grant{{"b", "main"}, true}, Grant{{"c"}, false}}}};
  EXPECT_TRUE(is_granted(table, "k", "main", true));
  EXPECT_TRUE(is_granted(table, "k", "a", true));
  EXPECT_FALSE(is_granted(table, "k", "c", true));  // a grant for non-local pages only
  // Window c is refused on a non-local page as well.
  EXPECT_FALSE(is_granted(table, "k", "c", false));
}

}  // namespace
}  // namespace orvane::config
