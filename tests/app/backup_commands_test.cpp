// Settings backups through the dispatcher, with the dialogs scripted.

#include <fstream>

#include "../clock/fixtures.h"
#include "app_fixture.h"
#include "support/clocks.h"

namespace orvane::app {
namespace {

using namespace orvane::app::testing;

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
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(BackupCommandsTest, SaveWritesTheTextWhereTheUserChose) {
  const std::string text = valid_backup_text();
  shell().dialogs().answers.push_back(file("saved.json"));
  shell::Answer answer = call("save_backup", {{"contents", text}});
  ASSERT_TRUE(answer.ok) << answer.error;
  EXPECT_EQ(answer.value, true);
  EXPECT_EQ(read_file(file("saved.json")), text);
  ASSERT_EQ(shell().dialogs().shown.size(), 1u);
  const auto& shown = shell().dialogs().shown[0];
  EXPECT_EQ(shown.kind, "save");
  EXPECT_EQ(shown.filter.name, "Clock backup");
  EXPECT_EQ(shown.proposed_name, "orvane-backup.json");
}

TEST_F(BackupCommandsTest, SaveOutcomes) {
  // No dialog for invalid contents, also when a valid text is followed by a
  // NUL and more.
  EXPECT_EQ(call("save_backup", {{"contents", "{}"}}).error, "invalid-data");
  for (const char* tail : {"", "junk", " {}"}) {
    const std::string contents = valid_backup_text() + '\0' + tail;
    EXPECT_EQ(call("save_backup", {{"contents", contents}}).error, "invalid-data") << tail;
  }
  EXPECT_TRUE(shell().dialogs().shown.empty());

  shell::Answer cancelled = call("save_backup", {{"contents", valid_backup_text()}});
  ASSERT_TRUE(cancelled.ok);
  EXPECT_EQ(cancelled.value, false);

  shell().dialogs().answers.push_back(file("missing-folder/x.json"));
  EXPECT_EQ(call("save_backup", {{"contents", valid_backup_text()}}).error, "failed");
}

TEST_F(BackupCommandsTest, ReadAnswersTheFileTextUnchecked) {
  std::ofstream(file("a.json"), std::ios::binary) << "\xEF\xBB\xBFnot json";
  shell().dialogs().answers.push_back(file("a.json"));
  shell::Answer read = call("read_backup");
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.value, "\xEF\xBB\xBFnot json");
  EXPECT_EQ(shell().dialogs().shown.at(0).kind, "open");
  EXPECT_EQ(shell().dialogs().shown.at(0).filter.name, "Clock backup");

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

  std::ofstream(file("big.json"), std::ios::binary) << std::string(2'000'000, ' ');
  shell().dialogs().answers.push_back(file("big.json"));
  EXPECT_EQ(call("read_backup").error, "invalid-data");
  shell().dialogs().answers.push_back(file("absent.json"));
  EXPECT_EQ(call("read_backup").error, "failed");
}

}  // namespace
}  // namespace orvane::app
