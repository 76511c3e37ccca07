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
// kConverted is kCreated plus 86,400,000 ms, exactly one day, so it lies after the fixtures'
// creation time, while the "created after now" case below uses kCreated - 1, one millisecond
// before it.
constexpr std::uint64_t kConverted = kCreated + 86'400'000;
constexpr char kArchivePassphrase[] = "a temporary passphrase";

// Joins the ORVANE_LOGGING_FIXTURES build macro with the legacy subfolder and returns the whole
// file's text.
std::string fixture(const std::string& name) {
  return testing::read_file(std::string(ORVANE_LOGGING_FIXTURES) + "/legacy/" + name);
}

TEST(LegacyHistoryDocument, CarriesTheSessionsUnchanged) {
  const std::string text = fixture("history.json");
  auto document = legacy_history_document(text, kConverted);
  ASSERT_TRUE(document.ok()) << logging_error_text(document.error());
  // The expected document is built from the backup itself: schema 3, the backup's "sessions" array
  // copied untouched as dailySessions, and the other three lists empty, so any change to a
  // session's fields breaks the equality.
  const Json backup = *parse_json_strict(text);
  Json expected = Json::object();
  expected["schemaVersion"] = 3;
  expected["dailyLogs"] = Json::array();
  expected["dailySessions"] = backup["sessions"];
  expected["fastingSessions"] = Json::array();
  expected["entries"] = Json::array();
  EXPECT_EQ(*document, expected);
  EXPECT_EQ((*document)["dailySessions"].size(), 2u);

  // A backup with no sessions still converts, to a document whose dailySessions is empty rather
  // than to an error.
  auto empty = legacy_history_document(fixture("empty_history.json"), kConverted);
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
  // Pads with trailing spaces only, so the text stays the same JSON value and its size, one byte
  // over the limit, is the only reason left to refuse it.
  padded.resize(1'048'577, ' ');
  const Case cases[] = {
      {"kind settings", fixture("settings_only.json"), kConverted},
      {"a recording session", fixture("recording.json"), kConverted},
      {"created after now", fixture("history.json"), kCreated - 1},
      {"1,048,577 bytes", padded, kConverted},
      // A settings backup takes any UUID form; the log takes hyphenated ones.
      {"an identifier without hyphens", fixture("bare_hex_ids.json"), kConverted},
      {"overlapping sessions", fixture("overlapping.json"), kConverted},
      {"not JSON", "{", kConverted},
      {"empty", "", kConverted},
      {"JSON after the backup", fixture("history.json") + "{}", kConverted},
  };
  for (const Case& c : cases) {
    auto document = legacy_history_document(c.text, c.now);
    ASSERT_FALSE(document.ok()) << c.name;
    EXPECT_EQ(document.error(), LoggingError::InvalidData) << c.name;
  }
  // The size limit is the backup's: one byte less is still a backup.
  padded.resize(1'048'576);
  // The same padded text cut to 1,048,576 bytes is accepted, so trailing whitespace is allowed
  // while trailing "{}" is refused.
  EXPECT_TRUE(legacy_history_document(padded, kConverted).ok());
}

TEST(ConvertLegacyHistory, SealsAnArchiveThatOpensWithThePassphrase) {
  const std::string text = fixture("history.json");
  auto archive = convert_legacy_history(text, kArchivePassphrase);
  ASSERT_TRUE(archive.ok()) << logging_error_text(archive.error());
  auto bytes = read_log_archive(*archive);
  ASSERT_TRUE(bytes.ok());
  // Byte 9 of the decoded archive carries the document's schema: 0x03 here, and a schema-2
  // document writes 0x02 there in the archive tests.
  EXPECT_EQ((*bytes)[9], 0x03);
  // convert_legacy_history takes no clock, so the archive is opened with kConverted as now, the
  // same time the expected document below is built with.
  auto opened = open_log_archive(*bytes, kArchivePassphrase, kConverted);
  ASSERT_TRUE(opened.ok()) << logging_error_text(opened.error());
  EXPECT_EQ(to_canonical_json_text(*opened), to_canonical_json_text(*legacy_history_document(text, kConverted)));
  // A wrong passphrase reaches the authentication check and fails there, which is a different
  // error from the InvalidData of malformed input.
  EXPECT_EQ(open_log_archive(*bytes, "another passphrase", kConverted).error(), LoggingError::Authentication);

  // Conversion refuses the same inputs legacy_history_document refuses, and reports them as
  // InvalidData.
  EXPECT_EQ(convert_legacy_history(fixture("settings_only.json"), kArchivePassphrase).error(),
            LoggingError::InvalidData);
  // The rule of the passphrase is the archive's own.
  EXPECT_EQ(convert_legacy_history(text, "too short").error(), LoggingError::InvalidData);
}

}  // namespace
}  // namespace orvane::logging
