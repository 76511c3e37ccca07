// Replacing a file whole: each system call made to fail in turn, real
// failures of the file system, and a writer killed at random moments.

#include "logging/atomic_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <random>
#include <regex>
#include <thread>

#include "scratch_folder.h"

namespace orvane::logging {
namespace {

using testing::read_file;
using testing::ScratchFolder;
using testing::write_file;

// Each value names the one call the fakes refuse. Open, Write, WriteAfterHalf, Fsync and Rename
// come before the rename takes effect; OpenFolder and FsyncFolder come after it.
enum class FailingCall { None, Open, Write, WriteAfterHalf, Fsync, Rename, OpenFolder, FsyncFolder };

// The step the fake calls refuse; everything else goes to the system.
FailingCall g_failing = FailingCall::None;
// The first write of a run returns EINTR, which the writer must retry rather than give up on.
bool g_interrupt_first_write = false;
// Counts fake_write calls across one run, the EINTR call included; tests reset it before each run.
std::size_t g_write_calls = 0;

int fake_open(const char* path, int flags, mode_t mode) {
  if (g_failing == FailingCall::Open) return errno = EACCES, -1;
  return system_file_calls().open(path, flags, mode);
}
// The EINTR check comes first, so it wins over any configured failure. Otherwise at most 7 bytes
// go per call: 29 bytes take 7, 7, 7, 7, 1, which is five calls.
ssize_t fake_write(int fd, const void* data, std::size_t size) {
  ++g_write_calls;
  if (g_interrupt_first_write && g_write_calls == 1) return errno = EINTR, -1;
  if (g_failing == FailingCall::Write) return errno = EIO, -1;
  if (g_failing == FailingCall::WriteAfterHalf) {
    // Half goes to the disk, in a short write; the next call fails.
    if (g_write_calls > 1) return errno = ENOSPC, -1;
    // For 8192 new bytes, the first call writes 4096 and the second fails with ENOSPC.
    return system_file_calls().write(fd, data, size / 2);
  }
  // Short writes the writer must continue.
  return system_file_calls().write(fd, data, size > 7 ? 7 : size);
}
int fake_fsync(int fd) {
  if (g_failing == FailingCall::Fsync) return errno = EIO, -1;
  return system_file_calls().fsync(fd);
}
int fake_rename(const char* from, const char* to) {
  if (g_failing == FailingCall::Rename) return errno = EXDEV, -1;
  return system_file_calls().rename(from, to);
}
int fake_open_folder(const char* path) {
  if (g_failing == FailingCall::OpenFolder) return errno = EACCES, -1;
  return system_file_calls().open_folder(path);
}
int fake_fsync_folder(int fd) {
  if (g_failing == FailingCall::FsyncFolder) return errno = EIO, -1;
  return system_file_calls().fsync_folder(fd);
}
// Aggregate initialisation fills FileCalls in declaration order, so the fakes must stay in that
// order.
const FileCalls kFakeCalls{fake_open, fake_write, fake_fsync, fake_rename, fake_open_folder, fake_fsync_folder};

class AtomicFileTest : public ::testing::Test {
 protected:
  // The globals outlive each test, so every test starts from no failure and a zero count.
  void SetUp() override {
    g_failing = FailingCall::None;
    g_interrupt_first_write = false;
    g_write_calls = 0;
  }
  ScratchFolder folder;
};

TEST_F(AtomicFileTest, TemporaryNameIsAHiddenVersion4Uuid) {
  // The name is hidden by its leading dot, uses lowercase hex, and has a 4 as the version digit
  // and 8, 9, a or b as the variant digit.
  const std::regex pattern(R"(^\.orvane-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\.tmp$)");
  auto first = temporary_file_name();
  auto second = temporary_file_name();
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_TRUE(std::regex_match(*first, pattern)) << *first;
  EXPECT_NE(*first, *second);
}

TEST_F(AtomicFileTest, WritesANewFileAndReplacesAnOldOne) {
  const std::string target = folder.file("orvane-logs.ovlog");
  // The explicit length 29 keeps the embedded zero and everything after it.
  std::string bytes("binary\0bytes\r\nin short writes", 29);
  ASSERT_TRUE(write_file_atomically(target, bytes, FileAccess::Private, kFakeCalls).ok());
  EXPECT_EQ(read_file(target), bytes);
  // Five 7-byte-or-less calls are needed for 29 bytes, so more than two proves the loop continued.
  EXPECT_GT(g_write_calls, 2u);  // short writes were continued

  g_interrupt_first_write = true;
  g_write_calls = 0;
  ASSERT_TRUE(write_file_atomically(target, "second", FileAccess::Private, kFakeCalls).ok());
  EXPECT_EQ(read_file(target), "second");
  ASSERT_TRUE(write_file_atomically(target, "", FileAccess::Private).ok());
  EXPECT_EQ(read_file(target), "");
  // Three replacements, including an empty one, leave only the target and no temporary file.
  EXPECT_EQ(folder.names(), std::vector<std::string>{"orvane-logs.ovlog"});
}

TEST_F(AtomicFileTest, AccessDecidesTheMode) {
  // With umask 022, both the 0600 and the 0644 mode show through unchanged; the old mask is
  // restored before the checks.
  const mode_t before = ::umask(022);
  ASSERT_TRUE(write_file_atomically(folder.file("a.ovlog"), "x", FileAccess::Private).ok());
  ASSERT_TRUE(write_file_atomically(folder.file("card.svg"), "x", FileAccess::Shared).ok());
  ::umask(before);
  struct stat info {};
  ASSERT_EQ(::stat(folder.file("a.ovlog").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(folder.file("card.svg").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(AtomicFileTest, AFailingStepLeavesTheOldFileAndNoTemporaryFile) {
  struct Case {
    const char* name;
    FailingCall step;
    // Only the two folder steps fail after the rename, so for them the target already holds the
    // new bytes.
    bool target_is_new;  // only a failed folder flush comes after the rename
  };
  const Case cases[] = {
      {"open", FailingCall::Open, false},
      {"write", FailingCall::Write, false},
      {"write after half", FailingCall::WriteAfterHalf, false},
      {"fsync", FailingCall::Fsync, false},
      {"rename", FailingCall::Rename, false},
      {"folder open", FailingCall::OpenFolder, true},
      {"folder fsync", FailingCall::FsyncFolder, true},
  };
  const std::string target = folder.file("orvane-logs.ovlog");
  const std::string old_bytes(4096, 'o');
  const std::string new_bytes(8192, 'n');
  for (const Case& c : cases) {
    // The old bytes are rewritten before each case, because a folder-step case leaves the new
    // ones.
    write_file(target, old_bytes);
    g_failing = c.step;
    g_write_calls = 0;
    auto written = write_file_atomically(target, new_bytes, FileAccess::Private, kFakeCalls);
    ASSERT_FALSE(written.ok()) << c.name;
    EXPECT_EQ(written.error(), LoggingError::Failed) << c.name;
    EXPECT_EQ(read_file(target), c.target_is_new ? new_bytes : old_bytes) << c.name;
    // The temporary file is gone whichever step failed.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"orvane-logs.ovlog"}) << c.name;
  }
}

TEST_F(AtomicFileTest, RealFailuresOfTheFileSystem) {
  // A non-empty folder cannot be renamed over.
  const std::string taken = folder.file("taken.ovlog");
  // Renaming a file over a non-empty folder fails in the file system itself, not in a fake.
  std::filesystem::create_directory(taken);
  write_file(taken + "/inside", "kept");
  EXPECT_EQ(write_file_atomically(taken, "new").error(), LoggingError::Failed);
  EXPECT_EQ(read_file(taken + "/inside"), "kept");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"taken.ovlog"});

  // A missing parent folder, a path ending in a slash and an empty path all fail and leave no file
  // behind.
  EXPECT_FALSE(write_file_atomically(folder.file("missing/a.ovlog"), "new").ok());
  EXPECT_FALSE(write_file_atomically(folder.file("") + "/", "new").ok());
  EXPECT_FALSE(write_file_atomically("", "new").ok());
  EXPECT_EQ(folder.names(), std::vector<std::string>{"taken.ovlog"});
}

TEST_F(AtomicFileTest, ALinkAtTheTargetIsReplacedNotFollowed) {
  const std::string elsewhere = folder.file("elsewhere");
  write_file(elsewhere, "untouched");
  const std::string target = folder.file("orvane-logs.ovlog");
  ASSERT_EQ(::symlink(elsewhere.c_str(), target.c_str()), 0);
  // The rename replaces the link itself, so the file it pointed to keeps its bytes and the target
  // becomes a regular file.
  ASSERT_TRUE(write_file_atomically(target, "new").ok());
  EXPECT_EQ(read_file(elsewhere), "untouched");
  EXPECT_EQ(read_file(target), "new");
  EXPECT_FALSE(std::filesystem::is_symlink(target));
}

// A writer killed at any moment leaves the target old or new, whole, and at
// most the one temporary file it was writing.
TEST_F(AtomicFileTest, KilledWriterLeavesTheOldOrTheNewFile) {
  const std::string target = folder.file("orvane-logs.ovlog");
  // 4 MiB and 6 MiB contents differ in size and byte, so any torn or mixed file fails the
  // comparison below.
  const std::string first(4 << 20, 'a');
  const std::string second(6 << 20, 'b');
  write_file(target, first);
  // A fixed seed makes the kill delays repeat from run to run.
  std::mt19937 random(20261216);
  for (int round = 0; round < 20; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child loops forever and never returns into the test framework; it ends only by the
    // SIGKILL below.
    if (child == 0) {
      // Alternates between the two contents until it is killed.
      for (bool flip = false;; flip = !flip) (void)write_file_atomically(target, flip ? first : second);
    }
    // The kill lands at a random moment, up to 40 ms after the fork.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 40'000));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Reaping here confirms the child died of the signal, not by exiting.
    ASSERT_TRUE(WIFSIGNALED(status));

    const std::string now = read_file(target);
    ASSERT_TRUE(now == first || now == second) << "round " << round << ": " << now.size() << " bytes";
    std::size_t leftovers = 0;
    for (const std::string& name : folder.names()) {
      if (name == "orvane-logs.ovlog") continue;
      EXPECT_TRUE(name.starts_with(".orvane-") && name.ends_with(".tmp")) << name;
      ++leftovers;
      // Leftovers are removed every round, so each kill is judged on its own single temporary
      // file.
      std::filesystem::remove(folder.path / name);
    }
    EXPECT_LE(leftovers, 1u);
  }
}

}  // namespace
}  // namespace orvane::logging
