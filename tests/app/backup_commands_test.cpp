// Settings backups through the dispatcher, with the dialogs scripted.

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <optional>

#include "../clock/fixtures.h"
#include "app_fixture.h"
#include "small_file_system.h"
#include "support/clocks.h"

namespace orvane::app {
namespace {

using namespace orvane::app::testing;

// The settings are the clock fixture's preferences without schemaVersion and storage. createdAtMs
// is set one second before now, so it never lies in the future.
std::string valid_backup_text() {
  Json settings = clock::testing::valid_document()["preferences"];
  settings.erase("schemaVersion");
  settings.erase("storage");
  Json backup = Json::object();
  backup["format"] = "orvane-backup";
  backup["schemaVersion"] = 1;
  backup["createdAtMs"] = now_ms() - 1000;
  backup["settings"] = settings;
  backup["kind"] = "settings";
  return backup.dump(2);
}

class BackupCommandsTest : public AppFixture {
 protected:
  void SetUp() override { start(); }
  std::string file(const char* name) const { return (root_ / name).string(); }
  std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // This reads every byte, NULs included; a missing file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(BackupCommandsTest, SaveWritesTheTextWhereTheUserChose) {
  const std::string text = valid_backup_text();
  // Answers are taken from a queue: this path is what the next file dialog returns.
  shell().dialogs().answers.push_back(file("saved.json"));
  shell::Answer answer = call("save_backup", {{"contents", text}});
  ASSERT_TRUE(answer.ok) << answer.error;
  EXPECT_EQ(answer.value, true);
  EXPECT_EQ(read_file(file("saved.json")), text);
  ASSERT_EQ(shell().dialogs().shown.size(), 1u);
  const auto& shown = shell().dialogs().shown[0];
  EXPECT_EQ(shown.kind, "save");
  EXPECT_EQ(shown.title, "Save settings backup");
  EXPECT_EQ(shown.filter.name, "Clock backup");
  EXPECT_EQ(shown.proposed_name, "orvane-backup.json");
}

TEST_F(BackupCommandsTest, SaveOutcomes) {
  // No dialog for invalid contents, also when a valid text is followed by a
  // NUL and more.
  EXPECT_EQ(call("save_backup", {{"contents", "{}"}}).error, "invalid-data");
  // Each tail follows a NUL after a valid text. All of them must be refused, so the whole contents
  // is checked, not just the text up to the NUL.
  for (const char* tail : {"", "junk", " {}"}) {
    const std::string contents = valid_backup_text() + '\0' + tail;
    EXPECT_EQ(call("save_backup", {{"contents", contents}}).error, "invalid-data") << tail;
  }
  // Invalid contents are refused before any dialog opens.
  EXPECT_TRUE(shell().dialogs().shown.empty());

  // No answer is queued here, and the test expects this to behave as a cancelled dialog that
  // yields false.
  shell::Answer cancelled = call("save_backup", {{"contents", valid_backup_text()}});
  ASSERT_TRUE(cancelled.ok);
  EXPECT_EQ(cancelled.value, false);

  // The folder does not exist, so the write cannot succeed.
  shell().dialogs().answers.push_back(file("missing-folder/x.json"));
  EXPECT_EQ(call("save_backup", {{"contents", valid_backup_text()}}).error, "failed");
}

// The picked file is replaced whole or not at all, and only a file or a
// link is replaced: whatever goes wrong, the person's previous file (or
// what stood there) is as it was, and no temporary file is left behind.
TEST_F(BackupCommandsTest, SaveReplacesOnlyAFileAndLeavesItWholeOnFailure) {
  const std::string text = valid_backup_text();
  const std::string old_text = "the previous backup";
  enum class Target { Fifo, Device, Folder, Link, FullDisk, ReadOnlyFolder };
  struct Case {
    const char* name;
    Target target;
    bool saved;
  };
  // Only the link row expects the save to succeed; every other target must survive untouched.
  const Case cases[] = {
      {"a FIFO (nobody reads it)", Target::Fifo, false},
      {"a device node", Target::Device, false},
      {"a folder", Target::Folder, false},
      {"a symbolic link", Target::Link, true},
      {"a full disk", Target::FullDisk, false},
      {"a read-only folder", Target::ReadOnlyFolder, false},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets its own numbered directory, so one row's full or read-only disk cannot affect
    // another row.
    SmallFileSystem disk(root_ / ("disk-" + std::to_string(++row)));
    const std::string target = (disk.path() / "orvane-backup.json").string();
    const std::string elsewhere = file("elsewhere.json");
    // This file is rewritten each row. Its text is checked at the end to show that no row wrote
    // through a link or otherwise reached it.
    std::ofstream(elsewhere, std::ios::binary) << old_text;
    switch (c.target) {
      case Target::Fifo:
        ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
        break;
      case Target::Device:
        // Making a device node may be refused without privilege; the row is then skipped instead
        // of failed.
        if (::mknod(target.c_str(), S_IFCHR | 0600, ::makedev(1, 3)) != 0) {
          std::cout << "[ note     ] no device node can be made here; row skipped\n";
          continue;
        }
        break;
      case Target::Folder:
        std::filesystem::create_directory(target);
        break;
      case Target::Link:
        ASSERT_EQ(::symlink(elsewhere.c_str(), target.c_str()), 0);
        break;
      case Target::FullDisk: {
        std::ofstream(target, std::ios::binary) << old_text;
        // An empty answer means the disk could not be filled here.
        const std::string how = disk.fill();
        if (how.empty()) {
          std::cout << "[ note     ] no way to fill a disk here; row skipped\n";
          continue;
        }
        std::cout << "[ note     ] the disk is full through " << how << "\n";
        break;
      }
      case Target::ReadOnlyFolder:
        std::ofstream(target, std::ios::binary) << old_text;
        if (!disk.make_read_only()) {
          std::cout << "[ note     ] no read-only folder can be made here; row skipped\n";
          continue;
        }
        break;
    }
    struct stat before {};
    // lstat describes the entry itself, not a link's target, so its type and inode can be compared
    // after the call.
    ASSERT_EQ(::lstat(target.c_str(), &before), 0);

    shell().dialogs().answers.push_back(target);
    shell::Answer answer = call("save_backup", {{"contents", text}});
    if (c.saved) {
      ASSERT_TRUE(answer.ok) << answer.error;
      // After a successful save the link has been replaced by a regular file holding the new text.
      EXPECT_FALSE(std::filesystem::is_symlink(target));
      EXPECT_EQ(read_file(target), text);
    } else {
      EXPECT_EQ(answer.error, "failed");
      struct stat after {};
      ASSERT_EQ(::lstat(target.c_str(), &after), 0);
      EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
      // The same type and the same inode show the entry was neither replaced nor recreated.
      EXPECT_EQ(after.st_ino, before.st_ino);
      // Contents are read only for regular files; reading a FIFO or a folder here would block or
      // fail.
      if (S_ISREG(after.st_mode)) {
        EXPECT_EQ(read_file(target), old_text);
      }
    }
    EXPECT_EQ(read_file(elsewhere), old_text);  // a link is replaced, not written through
    // No ".tmp" file may remain in the target's directory after either outcome.
    for (const auto& entry : std::filesystem::directory_iterator(disk.path())) {
      EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
    }
  }
}

TEST_F(BackupCommandsTest, ReadAnswersTheFileTextUnchecked) {
  // The text starts with a byte-order mark and is not JSON; read_backup still returns it as it is,
  // because reading does no validation.
  std::ofstream(file("a.json"), std::ios::binary) << "\xEF\xBB\xBFnot json";
  shell().dialogs().answers.push_back(file("a.json"));
  shell::Answer read = call("read_backup");
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.value, "\xEF\xBB\xBFnot json");
  EXPECT_EQ(shell().dialogs().shown.at(0).kind, "open");
  EXPECT_EQ(shell().dialogs().shown.at(0).filter.name, "Clock backup");
  EXPECT_EQ(shell().dialogs().shown.at(0).title, "Open settings backup");

  // No answer is queued, so the dialog is expected to yield null.
  shell::Answer cancelled = call("read_backup");
  ASSERT_TRUE(cancelled.ok);
  EXPECT_TRUE(cancelled.value.is_null());

  // The text is answered whole, past a NUL byte.
  const std::string with_nul = valid_backup_text() + std::string("\0junk", 5);
  std::ofstream(file("nul.json"), std::ios::binary) << with_nul;
  shell().dialogs().answers.push_back(file("nul.json"));
  shell::Answer whole = call("read_backup");
  ASSERT_TRUE(whole.ok) << whole.error;
  EXPECT_EQ(whole.value, with_nul);
}

// Each refusal names what the page can tell the person: too large, not a
// backup's text, or a file that could not be read at all.
TEST_F(BackupCommandsTest, ReadRefusalsTellTheirReasonsApart) {
  struct Case {
    const char* name;
    std::string path;
    std::optional<std::string> bytes;  // none: the file is not written
    const char* error;
  };
  // The two 2 MB files fail on size, whatever their content. The 96,256-byte picture is small
  // enough to be read but is not a backup. The Latin-1 byte is not valid UTF-8. A missing file and
  // /proc/self/mem, which exists but cannot be read from its start, both give "failed".
  const Case cases[] = {
      {"a 2 MB backup-like text", file("big.json"), valid_backup_text() + std::string(2'000'000, ' '), "too-large"},
      {"a 2 MB picture", file("big.png"), clock::testing::png_like_bytes(2'000'000), "too-large"},
      {"a 94 KB picture", file("small.png"), clock::testing::png_like_bytes(96'256), "invalid-data"},
      {"a small text in Latin-1", file("latin1.txt"), "Caf\xE9 au lait\n", "invalid-data"},
      {"a file that is gone", file("vanished.json"), std::nullopt, "failed"},
      {"a file whose reading fails", "/proc/self/mem", std::nullopt, "failed"},
  };
  for (const Case& c : cases) {
    // A case without bytes writes nothing, so its path stays absent or keeps what the system holds
    // there.
    if (c.bytes) std::ofstream(c.path, std::ios::binary) << *c.bytes;
    shell().dialogs().answers.push_back(c.path);
    shell::Answer read = call("read_backup");
    EXPECT_FALSE(read.ok) << c.name;
    EXPECT_EQ(read.error, c.error) << c.name;
  }
}

}  // namespace
}  // namespace orvane::app
