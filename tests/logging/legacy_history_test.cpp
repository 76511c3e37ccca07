// Settings backups with history turned into private-log documents and
// archives, from small fixture backups.

#include "logging/legacy_history.h"

#include <gtest/gtest.h>

#include "logging/log_archive.h"
#include "scratch_folder.h"
#include "support/json_canonical.h"

namespace orvane::logging {
namespace {

// 2024-06-01, the fixtures' creation time, and a day later.
constexpr std::uint64_t kCreated = 1'717'200'000'000;
constexpr std::uint64_t kNow = kCreated + 86'400'000;
constexpr char kPassphrase[] = "a temporary passphrase";

std::string fixture(const std::string& name) {
  return testing::read_file(std::string(ORVANE_LOGGING_FIXTURES) + "/legacy/" + name);
}

TEST(LegacyHistoryDocument, CarriesTheSessionsUnchanged) {
  const std::string text = fixture("history.json");
  auto document = legacy_history_document(text, kNow);
  ASSERT_TRUE(document.ok()) << logging_error_text(document.error());
  const Json backup = *parse_json_strict(text);
  Json expected = Json::object();
  expected["schemaVersion"] = 3;
  expected["dailyLogs"] = Json::array();
  expected["dailySessions"] = backup["sessions"];
  expected["fastingSessions"] = Json::array();
  expected["entries"] = Json::array();
  EXPECT_EQ(*document, expected);
  EXPECT_EQ((*document)["dailySessions"].size(), 2u);

  auto empty = legacy_history_document(fixture("empty_history.json"), kNow);
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE((*empty)["dailySessions"].empty());
}

TEST(LegacyHistoryDocument, RefusesWhatIsNotHistoryTheLogCanHold) {
  struct Case {
    const char* name;
    std::string text;
    std::uint64_t now;
  };
  std::string padded = fixture("history.json");
  padded.resize(1'048'577, ' ');
  const Case cases[] = {
      {"kind settings", fixture("settings_only.json"), kNow},
      {"a recording session", fixture("recording.json"), kNow},
      {"created after now", fixture("history.json"), kCreated - 1},
      {"1,048,577 bytes", padded, kNow},
      // A settings backup takes any UUID form; the log takes hyphenated ones.
      {"an identifier without hyphens", fixture("bare_hex_ids.json"), kNow},
      {"overlapping sessions", fixture("overlapping.json"), kNow},
      {"not JSON", "{", kNow},
      {"empty", "", kNow},
      {"JSON after the backup", fixture("history.json") + "{}", kNow},
  };
  for (const Case& c : cases) {
    auto document = legacy_history_document(c.text, c.now);
    ASSERT_FALSE(document.ok()) << c.name;
    EXPECT_EQ(document.error(), LoggingError::InvalidData) << c.name;
  }
  // The size limit is the backup's: one byte less is still a backup.
  padded.resize(1'048'576);
  EXPECT_TRUE(legacy_history_document(padded, kNow).ok());
}

TEST(ConvertLegacyHistory, SealsAnArchiveThatOpensWithThePassphrase) {
  const std::string text = fixture("history.json");
  auto archive = convert_legacy_history(text, kPassphrase);
  ASSERT_TRUE(archive.ok()) << logging_error_text(archive.error());
  auto bytes = read_log_archive(*archive);
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ((*bytes)[9], 0x03);
  auto opened = open_log_archive(*bytes, kPassphrase, kNow);
  ASSERT_TRUE(opened.ok()) << logging_error_text(opened.error());
  EXPECT_EQ(to_canonical_json_text(*opened), to_canonical_json_text(*legacy_history_document(text, kNow)));
  EXPECT_EQ(open_log_archive(*bytes, "another passphrase", kNow).error(), LoggingError::Authentication);

  EXPECT_EQ(convert_legacy_history(fixture("settings_only.json"), kPassphrase).error(), LoggingError::InvalidData);
  // The rule of the passphrase is the archive's own.
  EXPECT_EQ(convert_legacy_history(text, "too short").error(), LoggingError::InvalidData);
}

}  // namespace
}  // namespace orvane::logging
