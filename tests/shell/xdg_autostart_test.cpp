#include "shell/gtk/xdg_autostart.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace orvane::shell::gtk {
namespace {

// What a session manager runs for an entry: the key file's unescaped Exec
// value split by the desktop-entry quoting rules (GLib's shell rules are the
// same for what the writer produces), with %% turned back into %.
std::vector<std::string> exec_argv(const std::string& entry_path) {
  GKeyFile* file = g_key_file_new();
  EXPECT_TRUE(g_key_file_load_from_file(file, entry_path.c_str(), G_KEY_FILE_NONE, nullptr));
  gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
  g_key_file_free(file);
  std::string command = exec ? exec : "";
  g_free(exec);
  for (std::size_t at = command.find("%%"); at != std::string::npos; at = command.find("%%", at + 1)) {
    command.erase(at, 1);
  }
  gchar** argv = nullptr;
  std::vector<std::string> out;
  if (g_shell_parse_argv(command.c_str(), nullptr, &argv, nullptr)) {
    for (gchar** arg = argv; *arg; ++arg) out.emplace_back(*arg);
  }
  g_strfreev(argv);
  return out;
}

class XdgAutostartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orvane-autostart-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    entry_ = dir_ + "/autostart/app.test.desktop";
  }
  void TearDown() override {
    unlink(entry_.c_str());
    rmdir((dir_ + "/autostart").c_str());
    rmdir(dir_.c_str());
  }
  std::string dir_, entry_;
};

TEST_F(XdgAutostartTest, TheEntryStartsExactlyThisProgramWithNoArguments) {
  for (const std::string path : {
           "/usr/bin/orvane",
           "/opt/My Apps/orvane",
           "/home/a\"b/$HOME/`x`/back\\slash/100%/orvane",
           "/tmp/it's/orvane",
       }) {
    XdgAutostart autostart(entry_, "Orvane", path);
    ASSERT_TRUE(autostart.enable().ok()) << path;
    EXPECT_EQ(exec_argv(entry_), std::vector<std::string>{path}) << path;
  }
}

TEST_F(XdgAutostartTest, PathsThatCannotBeWrittenAreRefused) {
  EXPECT_EQ(desktop_exec_value("relative/orvane"), "");
  EXPECT_EQ(desktop_exec_value(""), "");
  EXPECT_EQ(desktop_exec_value("/bin/line\nbreak"), "");
  XdgAutostart autostart(entry_, "Orvane", "relative/orvane");
  EXPECT_FALSE(autostart.enable().ok());
  EXPECT_EQ(access(entry_.c_str(), F_OK), -1);
}

TEST_F(XdgAutostartTest, EnableDisableAndTheUsersOwnSwitch) {
  XdgAutostart autostart(entry_, "Orvane", "/usr/bin/orvane");
  EXPECT_EQ(autostart.is_enabled().value(), false);
  ASSERT_TRUE(autostart.enable().ok());
  EXPECT_EQ(autostart.is_enabled().value(), true);
  ASSERT_TRUE(autostart.enable().ok());  // again: still one entry, still on
  EXPECT_EQ(autostart.is_enabled().value(), true);

  // Switched off in the session settings: the entry stays but is off.
  std::ofstream(entry_, std::ios::app) << "Hidden=true\n";
  EXPECT_EQ(autostart.is_enabled().value(), false);

  ASSERT_TRUE(autostart.disable().ok());
  EXPECT_EQ(autostart.is_enabled().value(), false);
  EXPECT_TRUE(autostart.disable().ok()) << "disabling twice is fine";
}

}  // namespace
}  // namespace orvane::shell::gtk
