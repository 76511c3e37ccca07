// The shipped install step (the shell script the updater starts detached,
// the one step that runs as root) run as it ships, by the real
// start_installer, with stand-ins on PATH for pkexec, apt-get and the pause
// of its wait loop. It must wait while the program runs, install the
// package it was handed, remove the private folder and start the program
// again; a dismissed permission prompt installs nothing but still cleans up
// and starts the program again.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "update_fixtures.h"

namespace orvane::desktop_updates::testing {
namespace {

namespace fs = std::filesystem;

// The permission prompt: notes whether the program was still running and
// what it was asked to run. It runs the stand-in apt-get in place of the
// system's, or answers as a dismissed prompt does (126).
constexpr const char* kPkexec = R"sh(#!/bin/sh
log=$ORVANE_TEST_LOG
if kill -0 "$(cat "$log/program-pid")" 2>/dev/null; then echo running; else echo ended; fi > "$log/program-at-install"
printf '%s\n' "$@" > "$log/pkexec-arguments"
[ "$ORVANE_TEST_PROMPT" = dismissed ] && exit 126
[ "$1" = /usr/bin/apt-get ] || exit 127
shift
exec apt-get "$@"
)sh";

// Notes its arguments and keeps a copy of the package it was given last.
constexpr const char* kAptGet = R"sh(#!/bin/sh
printf '%s\n' "$@" > "$ORVANE_TEST_LOG/apt-get-arguments"
for package; do :; done
cat -- "$package" > "$ORVANE_TEST_LOG/installed-package"
)sh";

// The wait loop's pause, which runs only while the step waits for the
// program: noting it lets the test end the program once the step waits.
constexpr const char* kSleep = R"sh(#!/bin/sh
: > "$ORVANE_TEST_LOG/waited"
exec /bin/sleep "$@"
)sh";

const std::string kPackage = "the package's bytes, as the updater verified them\n";

bool eventually(const std::function<bool()>& done) {
  // Generous: shells start slowly on a loaded machine.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class InstallStep : public ::testing::Test {
 protected:
  InstallStep() {
    for (const char* folder : {"bin", "log", "tmp"}) fs::create_directories(scratch_.path() / folder);
    stand_in("pkexec", kPkexec);
    stand_in("apt-get", kAptGet);
    stand_in("sleep", kSleep);
  }
  ~InstallStep() override {
    if (program_ > 0) {
      ::kill(program_, SIGKILL);
      ::waitpid(program_, nullptr, 0);
    }
  }

  void stand_in(const std::string& name, const char* script) {
    const std::string path = scratch_ / ("bin/" + name);
    write_file(path, script);
    fs::permissions(path, fs::perms::owner_all);
  }

  std::string logged(const std::string& name) const { return read_file(scratch_ / ("log/" + name)); }
  bool was_logged(const std::string& name) const { return fs::exists(scratch_ / ("log/" + name)); }
  fs::path temp_base() const { return scratch_.path() / "tmp"; }

  // Starts the program, which hands the package to the step, and answers
  // once the step has started.
  void start_program(const std::string& prompt) {
    const char* path = std::getenv("PATH");
    std::vector<std::string> environment{"PATH=" + (scratch_ / "bin") + ":" + (path ? path : "/usr/bin:/bin"),
                                         "ORVANE_TEST_LOG=" + (scratch_ / "log"), "ORVANE_TEST_PROMPT=" + prompt};
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string_view variable(*entry);
      if (!variable.starts_with("PATH=") && !variable.starts_with("ORVANE_TEST_")) environment.emplace_back(variable);
    }
    std::vector<std::string> arguments{ORVANE_INSTALL_STEP_PARENT, temp_base().string(), kPackage};
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);

    int input[2];
    int output[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    const int spawned = posix_spawn(&program_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    program_input_ = input[1];
    ASSERT_EQ(spawned, 0);

    std::string said;
    char byte;
    while (said.find('\n') == std::string::npos && ::read(output[0], &byte, 1) == 1) said += byte;
    ::close(output[0]);
    ASSERT_EQ(said, "started\n");
  }

  // Closes the program's input, which ends it, and reaps it, so that it is
  // gone for the step's check too.
  void end_program() {
    ::close(program_input_);
    int status = 0;
    ASSERT_EQ(::waitpid(program_, &status, 0), program_);
    program_ = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  // The private folder of this run while the step waits: the only entry of
  // the temporary base, holding the package as written.
  fs::path waiting_folder() const {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(temp_base())) entries.push_back(entry.path());
    if (entries.size() != 1) return {};
    return entries.front();
  }

  // Runs the step to its end: it must pause while the program runs, and do
  // nothing else before the program has ended.
  fs::path run_step(const std::string& prompt) {
    start_program(prompt);
    EXPECT_TRUE(eventually([&] { return was_logged("waited"); })) << "the step never waited for the program";
    EXPECT_FALSE(was_logged("pkexec-arguments")) << "the step went on while the program ran";
    const fs::path folder = waiting_folder();
    EXPECT_EQ(folder.parent_path(), temp_base());
    EXPECT_TRUE(folder.filename().string().starts_with("orvane-update-")) << folder;
    EXPECT_EQ(read_file((folder / kPackageName).string()), kPackage);
    end_program();
    EXPECT_TRUE(eventually([&] { return logged("restarted") == "restarted\n"; }))
        << "the program was never started again";
    EXPECT_EQ(logged("program-at-install"), "ended\n");
    EXPECT_FALSE(fs::exists(folder)) << "the private folder was left behind";
    EXPECT_TRUE(fs::is_empty(temp_base()));
    return folder / kPackageName;
  }

  ScratchFolder scratch_;
  pid_t program_ = 0;
  int program_input_ = -1;
};

TEST_F(InstallStep, WaitsForTheProgramInstallsThePackageRemovesTheFolderAndStartsTheProgramAgain) {
  const fs::path package = run_step("granted");
  EXPECT_EQ(logged("pkexec-arguments"), "/usr/bin/apt-get\ninstall\n-y\n--\n" + package.string() + "\n");
  EXPECT_EQ(logged("apt-get-arguments"), "install\n-y\n--\n" + package.string() + "\n");
  EXPECT_EQ(logged("installed-package"), kPackage);
}

TEST_F(InstallStep, ADismissedPromptInstallsNothingButStillCleansUpAndStartsTheProgramAgain) {
  const fs::path package = run_step("dismissed");
  EXPECT_EQ(logged("pkexec-arguments"), "/usr/bin/apt-get\ninstall\n-y\n--\n" + package.string() + "\n");
  EXPECT_FALSE(was_logged("apt-get-arguments"));
}

}  // namespace
}  // namespace orvane::desktop_updates::testing
