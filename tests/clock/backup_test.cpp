// Settings backups: the envelope check and the plain file side.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <optional>

#include "clock/backup.h"
#include "fixtures.h"

namespace orvane::clock {
namespace {

using namespace orvane::clock::testing;


// The settings are the fixture document's preferences with "schemaVersion" and "storage" removed,
// because the "settings with storage" and "settings with schemaVersion" cases are refused.
// createdAtMs is one second before the tests' now, so it is both valid and the limit the session
// cases probe.
Json valid_backup() {
  Json settings = valid_document()["preferences"];
  settings.erase("schemaVersion");
  settings.erase("storage");
  Json backup = Json::object();
  backup["format"] = "orvane-backup";
  backup["schemaVersion"] = 1;
  backup["createdAtMs"] = kNow - 1000;
  backup["settings"] = settings;
  backup["kind"] = "settings";
  return backup;
}

// A "sessions" member is accepted only with this kind: the "settings" kind is refused with
// sessions even when they are empty or null.
Json history_backup(Json sessions) {
  Json backup = valid_backup();
  backup["kind"] = "settings-and-history";
  backup["sessions"] = std::move(sessions);
  return backup;
}

// Each case names one change to a valid backup and whether validate_backup must still accept it.
// Boundaries are paired: createdAtMs equal to now passes and now + 1 fails; 1.5, 1e3 and -1 all
// fail, so only a plain non-negative integer is accepted. schemaVersion must be the integer 1,
// with neither 1.0 nor "1" accepted.
TEST(ValidateBackupTest, EnvelopeRules) {
  struct Case {
    const char* name;
    std::function<void(Json&)> change;
    bool valid;
  };
  // 100 seconds before now, so a session from t to t + 10 ends well before createdAtMs (kNow -
  // 1000).
  const std::uint64_t t = kNow - 100'000;
  const Case cases[] = {
      {"unchanged", [](Json&) {}, true},
      {"createdAtMs now", [](Json& b) { b["createdAtMs"] = kNow; }, true},
      {"createdAtMs now + 1", [](Json& b) { b["createdAtMs"] = kNow + 1; }, false},
      {"createdAtMs 0", [](Json& b) { b["createdAtMs"] = 0; }, true},
      {"createdAtMs 2100", [](Json& b) { b["createdAtMs"] = 4'102'444'800'000; }, false},
      {"createdAtMs fraction", [](Json& b) { b["createdAtMs"] = 1.5; }, false},
      {"createdAtMs exponent", [](Json& b) { b["createdAtMs"] = parse("1e3"); }, false},
      {"createdAtMs negative", [](Json& b) { b["createdAtMs"] = -1; }, false},
      {"schemaVersion 1.0", [](Json& b) { b["schemaVersion"] = 1.0; }, false},
      {"schemaVersion \"1\"", [](Json& b) { b["schemaVersion"] = "1"; }, false},
      {"schemaVersion 2", [](Json& b) { b["schemaVersion"] = 2; }, false},
      {"format with trailing space", [](Json& b) { b["format"] = "orvane-backup "; }, false},
      {"format missing", [](Json& b) { b.erase("format"); }, false},
      {"unknown top-level member", [](Json& b) { b["note"] = "x"; }, false},
      {"settings kind with empty sessions", [](Json& b) { b["sessions"] = Json::array(); }, false},
      {"settings kind with null sessions", [](Json& b) { b["sessions"] = nullptr; }, false},
      {"unknown kind", [](Json& b) { b["kind"] = "history"; }, false},
      {"history kind without sessions", [](Json& b) { b["kind"] = "settings-and-history"; }, false},
      {"history kind with empty sessions", [](Json& b) {
         // Under the history kind an empty array is enough, unlike a missing member or an object.
         b["kind"] = "settings-and-history";
         b["sessions"] = Json::array();
       }, true},
      {"history kind with sessions not an array", [](Json& b) {
         b["kind"] = "settings-and-history";
         b["sessions"] = Json::object();
       }, false},
      {"settings without lastKnownTimeZone", [](Json& b) { b["settings"].erase("lastKnownTimeZone"); }, false},
      {"settings with storage", [](Json& b) { b["settings"]["storage"] = parse(R"({"rememberSettings":true,"historyEnabled":false})"); }, false},
      {"settings with schemaVersion", [](Json& b) { b["settings"]["schemaVersion"] = 1; }, false},
      {"schedule and zone null", [](Json& b) {
         // These two may be null, but erasing lastKnownTimeZone is refused, so each must be
         // present.
         b["settings"]["schedule"] = nullptr;
         b["settings"]["lastKnownTimeZone"] = nullptr;
       }, true},
      {"settings value invalid", [](Json& b) { b["settings"]["display"]["theme"] = "x"; }, false},
      {"ended session", [&](Json& b) { b = history_backup(Json::array({ended_session(1, t, t + 10)})); }, true},
      {"recording session", [&](Json& b) { b = history_backup(Json::array({recording_session(1, t)})); }, false},
      {"session without status", [&](Json& b) {
         b = history_backup(Json::array({ended_session(1, t, t + 10)}));
         // Without its status member a session is refused.
         b["sessions"][0].erase("status");
       }, false},
      {"session not an object", [&](Json& b) { b = history_backup(Json::array({5})); }, false},
      {"session ends after createdAtMs", [&](Json& b) {
         // This ends at kNow - 500, which is 500 ms after createdAtMs (kNow - 1000), and is
         // refused. The next case ends exactly at createdAtMs and passes, so the bound is
         // inclusive.
         b = history_backup(Json::array({ended_session(1, t, kNow - 500)}));
       }, false},
      {"session ends exactly at createdAtMs", [&](Json& b) {
         b = history_backup(Json::array({ended_session(1, t, kNow - 1000)}));
       }, true},
  };
  // Every case starts from a fresh valid_backup, so changes never carry over from one case to the
  // next. The backup is checked as indented text against kNow.
  for (const Case& c : cases) {
    Json backup = valid_backup();
    c.change(backup);
    EXPECT_EQ(validate_backup(backup.dump(2), kNow), c.valid) << c.name;
  }
}

TEST(ValidateBackupTest, TextRules) {
  const std::string text = valid_backup().dump(2);
  // Trailing white space is accepted.
  EXPECT_TRUE(validate_backup(text + "\n  \t", kNow));
  // A UTF-8 byte-order mark is refused here, although read_backup_file passes one through
  // unchanged.
  EXPECT_FALSE(validate_backup("\xEF\xBB\xBF" + text, kNow));
  EXPECT_FALSE(validate_backup(text + " {}", kNow));
  // A NUL after the document is refused whatever follows it, even when nothing does.
  for (const char* tail : {"", "junk", " {}", "\n"}) {
    EXPECT_FALSE(validate_backup(text + '\0' + tail, kNow)) << "NUL then \"" << tail << '"';
  }
  EXPECT_FALSE(validate_backup('\0' + text, kNow));
  EXPECT_FALSE(validate_backup("[" + text + "]", kNow));
  // A repeated member name is refused.
  EXPECT_FALSE(validate_backup(R"({"format":"orvane-backup","format":"orvane-backup"})", kNow));
  // The size rule counts the text as given, white space included.
  std::string at_limit = text;
  // The text is padded with spaces to exactly kMaxBackupBytes, which is accepted. One more byte is
  // refused.
  at_limit.append(kMaxBackupBytes - text.size(), ' ');
  EXPECT_TRUE(validate_backup(at_limit, kNow));
  EXPECT_FALSE(validate_backup(at_limit + " ", kNow));
}

// Each test gets its own temporary folder, and TempDir's destructor removes it.
struct BackupFileTest : ::testing::Test {
  TempDir dir;
  std::string path(const char* name) const { return dir.str() + "/" + name; }
  void write_raw(const char* name, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is read. Opening it truncates any earlier contents.
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
};

// read_backup_file judges only size and encoding. A byte-order mark, a NUL, non-JSON text and an
// empty file all come back unchanged, and only later validation refuses them.
TEST_F(BackupFileTest, ContentRules) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<ClockError> error;  // none: the text comes back unchanged
  };
  // The size check comes first: 2 MB of non-UTF-8 bytes is TooLarge, not InvalidData. A
  // 96,256-byte picture is under the limit and is refused as InvalidData.
  const Case cases[] = {
      {"at the limit", std::string(kMaxBackupBytes, 'a'), std::nullopt},
      {"one byte over", std::string(kMaxBackupBytes + 1, 'a'), ClockError::TooLarge},
      {"2 MB", std::string(2'000'000, 'a'), ClockError::TooLarge},
      {"2 MB that is not UTF-8 either", png_like_bytes(2'000'000), ClockError::TooLarge},
      {"a 94 KB picture", png_like_bytes(96'256), ClockError::InvalidData},
      {"UTF-16", std::string("\xFF\xFE{\0}\0", 6), ClockError::InvalidData},
      {"Latin-1 text", "{\"caf\xE9\": 1}", ClockError::InvalidData},
      {"a character cut short at the end", "{}\xE2\x82", ClockError::InvalidData},
      {"a byte-order mark", "\xEF\xBB\xBF{}", std::nullopt},
      {"a NUL inside", std::string("a\0b", 3), std::nullopt},
      {"not JSON", "hello", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Case& c : cases) {
    write_raw("chosen.json", c.bytes);
    auto read = read_backup_file(path("chosen.json"));
    // Folding success into nullopt lets a single comparison cover both the accepted cases and each
    // error code.
    const std::optional<ClockError> refused = read.ok() ? std::nullopt : std::optional(read.error());
    EXPECT_EQ(refused, c.error) << c.name;
    if (read.ok()) {
      // On success the bytes must be identical, including a byte-order mark or an embedded NUL.
      EXPECT_EQ(*read, c.bytes) << c.name;
    }
  }
}

// Each way a file can fail to be read, whether it is a FIFO, an absent file, a directory, a
// failing read or a missing permission, must give Failed.
TEST_F(BackupFileTest, FilesThatCannotBeReadFail) {
  ::mkfifo(path("fifo.json").c_str(), 0600);
  EXPECT_EQ(read_backup_file(path("fifo.json")).error(), ClockError::Failed);
  EXPECT_EQ(read_backup_file(path("absent.json")).error(), ClockError::Failed);
  EXPECT_EQ(read_backup_file(dir.str()).error(), ClockError::Failed);
  // A regular file whose reading fails part-way (EIO at address 0).
  EXPECT_EQ(read_backup_file("/proc/self/mem").error(), ClockError::Failed);
  // Root passes mode bits, so the permission case runs only for other users.
  if (::geteuid() != 0) {
    write_raw("closed.json", "{}");
    ::chmod(path("closed.json").c_str(), 0);
    EXPECT_EQ(read_backup_file(path("closed.json")).error(), ClockError::Failed);
  }
}

}  // namespace
}  // namespace orvane::clock
