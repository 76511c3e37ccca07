/*
 * Tests the entry that switches launch at sign-in on and off: what its Exec line makes a session
 * manager run, which entry contents count as on, how a broken, unreadable or missing entry is
 * treated, and how the running program's path is told from the kernel's /proc link text, including
 * its " (deleted)" suffix. exec_argv parses a written entry back the way a session manager would,
 * so each check is made on what the entry would launch. The fixture works in a fresh /tmp folder
 * with the entry at autostart/app.test.desktop inside it, and removes both again after each test.
 */
#include "shell/gtk/xdg_autostart.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

// Declared so that posix_spawn can hand the child this process's environment.
extern char** environ;

namespace orvane::shell::gtk {
namespace {

// What a session manager runs for an entry: the key file's unescaped Exec
// value split by the desktop-entry quoting rules (GLib's shell rules are the
// same for what the writer produces), with %% turned back into %.
std::vector<std::string> exec_argv(const std::string& entry_path) {
  // A failed load is reported by the EXPECT but parsing still goes on: a missing Exec key gives an
  // empty command and so an empty argv.
  GKeyFile* file = g_key_file_new();
  EXPECT_TRUE(g_key_file_load_from_file(file, entry_path.c_str(), G_KEY_FILE_NONE, nullptr));
  gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
  g_key_file_free(file);
  std::string command = exec ? exec : "";
  g_free(exec);
  // Each %% is collapsed to one %; searching on from at + 1 skips the % just kept, so "%%%%"
  // becomes "%%" and not "%".
  for (std::size_t at = command.find("%%"); at != std::string::npos; at = command.find("%%", at + 1)) {
    command.erase(at, 1);
  }
  gchar** argv = nullptr;
  std::vector<std::string> out;
  // A command that does not parse leaves the result empty, which no test expects, so a quoting
  // error shows up as a mismatch.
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

// Each path holds characters the Exec quoting must survive: a space, a double quote, a dollar
// sign, backquotes, a backslash, a percent sign and a single quote. The entry must come back as
// exactly one argument, the path itself.
TEST_F(XdgAutostartTest, TheEntryStartsExactlyThisProgramWithNoArguments) {
  for (const std::string path : {
           "/usr/bin/orvane",
           "/opt/My Apps/orvane",
           "/home/a\"b/$HOME/`x`/back\\slash/100%/orvane",
           "/tmp/it's/orvane",
       }) {
    // Takes the entry's path, the display name and the program's path.
    XdgAutostart autostart(entry_, "Orvane", path);
    ASSERT_TRUE(autostart.enable().ok()) << path;
    EXPECT_EQ(exec_argv(entry_), std::vector<std::string>{path}) << path;
  }
}

// desktop_exec_value gives "" for any path it cannot write: a relative one, an empty one, or one
// holding a line break. enable() with such a path fails and creates no entry file.
TEST_F(XdgAutostartTest, PathsThatCannotBeWrittenAreRefused) {
  EXPECT_EQ(desktop_exec_value("relative/orvane"), "");
  EXPECT_EQ(desktop_exec_value(""), "");
  EXPECT_EQ(desktop_exec_value("/bin/line\nbreak"), "");
  XdgAutostart autostart(entry_, "Orvane", "relative/orvane");
  EXPECT_FALSE(autostart.enable().ok());
  EXPECT_EQ(access(entry_.c_str(), F_OK), -1);
}

// No entry reads as off, and enable turns it on; calling enable again keeps it on.
TEST_F(XdgAutostartTest, EnableDisableAndTheUsersOwnSwitch) {
  XdgAutostart autostart(entry_, "Orvane", "/usr/bin/orvane");
  EXPECT_EQ(autostart.is_enabled().value(), false);
  ASSERT_TRUE(autostart.enable().ok());
  EXPECT_EQ(autostart.is_enabled().value(), true);
  ASSERT_TRUE(autostart.enable().ok());  // again: still one entry, still on
  EXPECT_EQ(autostart.is_enabled().value(), true);

  // Switched off in the session settings: the entry stays but is off.
  std::ofstream(entry_, std::ios::app) << "Hidden=true\n";
  // Hidden=true, appended after the written keys, turns the entry off although the file is still
  // in place.
  EXPECT_EQ(autostart.is_enabled().value(), false);

  // disable turns it off, and a second disable succeeds as well.
  ASSERT_TRUE(autostart.disable().ok());
  EXPECT_EQ(autostart.is_enabled().value(), false);
  EXPECT_TRUE(autostart.disable().ok()) << "disabling twice is fine";
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A well-formed entry that the cases below extend by appending keys or padding.
constexpr char kOurEntry[] =
    "[Desktop Entry]\nType=Application\nName=Orvane\nExec=/usr/bin/orvane\nTerminal=false\n"
    "X-GNOME-Autostart-enabled=true\n";

// autostart_entry_switched_on decides from the bytes alone: only a key file with a Desktop Entry
// group counts as on, and Hidden=true or X-GNOME-Autostart-enabled=false turns it off. An entry
// longer than kMaxAutostartEntryBytes counts as off even though its keys would say on.
TEST(AutostartEntryTest, WhatSwitchesLaunchAtSignInOn) {
  struct Case {
    const char* name;
    std::string bytes;
    bool on;
  };
  const std::string ours = kOurEntry;
  const Case cases[] = {
      {"our own entry", ours, true},
      {"without the GNOME key", "[Desktop Entry]\nType=Application\nExec=/usr/bin/orvane\n", true},
      {"Hidden=false", ours + "Hidden=false\n", true},
      {"Hidden=true", ours + "Hidden=true\n", false},
      {"switched off in GNOME", "[Desktop Entry]\nExec=x\nX-GNOME-Autostart-enabled=false\n", false},
      {"not a key file", "this is not a key file", false},
      {"empty", "", false},
      {"no Desktop Entry group", "[Something Else]\nExec=/usr/bin/orvane\n", false},
      {"larger than any entry of ours",
       ours + std::string(kMaxAutostartEntryBytes, '#') + "\n", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(autostart_entry_switched_on(c.bytes), c.on) << c.name;
  }
}

// An entry that is not a key file reads as off, not as a failure; enable then puts a proper entry
// in its place without writing into the old file.
TEST_F(XdgAutostartTest, AnEntryThatDoesNotParseIsOffAndSwitchingOnReplacesItWhole) {
  ASSERT_EQ(mkdir((dir_ + "/autostart").c_str(), 0700), 0);
  std::ofstream(entry_) << "this is not a key file";
  // A second name for the old file: a rename over the entry leaves it as it
  // was, a write into the entry would change it.
  const std::string old_name = dir_ + "/old-entry";
  ASSERT_EQ(link(entry_.c_str(), old_name.c_str()), 0);

  XdgAutostart autostart(entry_, "Orvane", "/usr/bin/orvane");
  auto enabled = autostart.is_enabled();
  ASSERT_TRUE(enabled.ok()) << enabled.error();
  EXPECT_FALSE(*enabled);

  ASSERT_TRUE(autostart.enable().ok());
  EXPECT_EQ(autostart.is_enabled().value(), true);
  EXPECT_EQ(exec_argv(entry_), std::vector<std::string>{"/usr/bin/orvane"});
  EXPECT_EQ(read_file(old_name), "this is not a key file");
  unlink(old_name.c_str());
}

TEST_F(XdgAutostartTest, AnEntryThatCannotBeReadIsAFailure) {
  // A folder where the entry belongs: neither on nor off can be told.
  ASSERT_EQ(g_mkdir_with_parents(entry_.c_str(), 0700), 0);
  XdgAutostart autostart(entry_, "Orvane", "/usr/bin/orvane");
  // Unlike the unparsable entry above, this gives an error instead of false.
  EXPECT_FALSE(autostart.is_enabled().ok());
  rmdir(entry_.c_str());
}

// The third argument may also be a function yielding the program's path; when it fails, enable
// fails and no entry is written.
TEST_F(XdgAutostartTest, NoEntryIsWrittenWhenTheProgramsFileIsGone) {
  XdgAutostart autostart(entry_, "Orvane",
                         []() -> Result<std::string> { return fail("this program's file was removed"); });
  EXPECT_FALSE(autostart.enable().ok());
  EXPECT_EQ(access(entry_.c_str(), F_OK), -1);
}

// executable_from_link gets the link text and a probe telling whether a path is an executable
// file. The chosen path is one the probe accepts: the text as given, or the text with one trailing
// " (deleted)" removed. A relative or empty path always fails, even when the probe accepts it.
TEST(ExecutableFromLinkTest, TheDeletedSuffixAndWhatIsThereNow) {
  struct Case {
    const char* link;
    std::set<std::string> executables;  // what the probe finds
    const char* chosen;                 // empty: failed
  };
  const Case cases[] = {
      {"/usr/bin/orvane", {"/usr/bin/orvane"}, "/usr/bin/orvane"},
      {"/usr/bin/orvane", {}, ""},
      // upgraded while running: the new program is at the old path
      {"/usr/bin/orvane (deleted)", {"/usr/bin/orvane"}, "/usr/bin/orvane"},
      // removed while running
      {"/usr/bin/orvane (deleted)", {}, ""},
      // a file whose own name ends so, still in place
      {"/opt/orvane (deleted)", {"/opt/orvane (deleted)"}, "/opt/orvane (deleted)"},
      {"/opt/orvane (deleted) (deleted)", {"/opt/orvane (deleted)"}, "/opt/orvane (deleted)"},
      {" (deleted)", {""}, ""},
      {"orvane", {"orvane"}, ""},
      {"", {""}, ""},
  };
  for (const Case& c : cases) {
    auto chosen = executable_from_link(
        c.link, [&](const std::string& path) { return c.executables.count(path) == 1; });
    if (*c.chosen == '\0') {
      EXPECT_FALSE(chosen.ok()) << c.link << " gave " << (chosen ? *chosen : "");
    } else {
      ASSERT_TRUE(chosen.ok()) << c.link << ": " << chosen.error();
      EXPECT_EQ(*chosen, c.chosen) << c.link;
    }
  }
}

// The kernel's own link text for a program whose file was removed, and then
// put back by an "upgrade".
TEST_F(XdgAutostartTest, ARunningProgramWhoseFileWasReplaced) {
  namespace fs = std::filesystem;
  // A copy of /bin/sleep, run with "60" so it keeps running while its file is removed and put
  // back.
  const std::string program = dir_ + "/orvane";
  fs::copy_file("/bin/sleep", program);
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("60"), nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ), 0);
  // Once the file is unlinked, the kernel's text for /proc/<pid>/exe is the path followed by "
  // (deleted)", as checked below.
  ASSERT_EQ(unlink(program.c_str()), 0);
  gchar* target = g_file_read_link(("/proc/" + std::to_string(child) + "/exe").c_str(), nullptr);
  const std::string link = target ? target : "";
  g_free(target);
  EXPECT_EQ(link, program + " (deleted)");

  // With the real probe: no file fails, a fresh copy at the same path is chosen, and the same file
  // at mode 0644 fails.
  EXPECT_FALSE(executable_from_link(link, is_executable_file).ok()) << "removed";
  fs::copy_file("/bin/sleep", program);
  auto upgraded = executable_from_link(link, is_executable_file);
  ASSERT_TRUE(upgraded.ok()) << upgraded.error();
  EXPECT_EQ(*upgraded, program);
  chmod(program.c_str(), 0644);
  EXPECT_FALSE(executable_from_link(link, is_executable_file).ok()) << "not executable";

  // Killed and reaped, so no sleep process outlives the test.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  unlink(program.c_str());
}

// running_executable resolves this process's own file, which here is the test binary named
// shell_tests.
TEST(RunningExecutableTest, IsThisTestProgram) {
  auto running = XdgAutostart::running_executable();
  ASSERT_TRUE(running.ok()) << running.error();
  EXPECT_EQ(std::filesystem::path(*running).filename(), "shell_tests");
}

}  // namespace
}  // namespace orvane::shell::gtk
