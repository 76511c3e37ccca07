// Pruning at the edge of the 90-day window, and migration from schema 2.

#include <gtest/gtest.h>

#include "log_documents.h"
#include "logging/log_document.h"
#include "logging/log_pruning.h"

namespace orvane::logging {
namespace {

using namespace testing;

// 90 days is 90 × 86,400,000 = 7,776,000,000 ms, and kNow minus that is this value.
constexpr std::uint64_t kCutOff = 1'709'373'600'000;   // kNow - 90 days

// Collects the ids in array order, so comparisons also check that pruning keeps the survivors'
// order.
std::vector<std::string> ids(const Json& list) {
  std::vector<std::string> out;
  for (const Json& item : list) out.push_back(item["id"].get<std::string>());
  return out;
}

Json pruned(Json document, std::uint64_t now) {
  // Validation runs before and after pruning, using the document's own schema version, so a test
  // also fails if pruning leaves an invalid document.
  EXPECT_TRUE(validate_log_document(document, now, document["schemaVersion"].get<unsigned>()));
  prune_log_document(document, now);
  EXPECT_TRUE(validate_log_document(document, now, document["schemaVersion"].get<unsigned>()));
  return document;
}

TEST(LogPruningTest, SessionsAndEntriesAtTheCutOff) {
  Json d = empty_document();
  // Session 1 ends exactly at the cut-off and is dropped, which means a session stays only if it
  // ends strictly after the cut-off. Its linked entry 10 goes with it.
  d["dailySessions"].push_back(session(true, id_of(1), 1'000, kCutOff));              // ended at the cut-off
  d["dailySessions"].push_back(session(true, id_of(2), kCutOff, kCutOff + 1));        // a millisecond later
  // A recording session has no end, so it stays. Entry 14 stays because it is linked to it.
  d["fastingSessions"].push_back(session(false, id_of(3), kCutOff + 10, std::nullopt));
  d["entries"].push_back(note(id_of(10), 1'500, "old, of session 1", "daily-window", link("daily-window", id_of(1))));
  d["entries"].push_back(note(id_of(11), kCutOff, "old, of session 2", "daily-window", link("daily-window", id_of(2))));
  // Entry 12 is unlinked and recorded exactly at the cut-off, so it is dropped; entry 13, one
  // millisecond later, stays.
  d["entries"].push_back(note(id_of(12), kCutOff, "unlinked at the cut-off"));
  d["entries"].push_back(weight(id_of(13), kCutOff + 1, 80));
  d["entries"].push_back(note(id_of(14), kNow, "recording", "fasting-session", link("fasting-session", id_of(3))));
  const Json after = pruned(d, kNow);
  EXPECT_EQ(ids(after["dailySessions"]), std::vector<std::string>({id_of(2)}));
  EXPECT_EQ(ids(after["fastingSessions"]), std::vector<std::string>({id_of(3)}));
  // Entry 11 is as old as entry 12, but it follows its session, which stays.
  EXPECT_EQ(ids(after["entries"]), std::vector<std::string>({id_of(11), id_of(13), id_of(14)}));
}

TEST(LogPruningTest, EntriesFollowTheirSessionWhateverTheirAge) {
  Json d = empty_document();
  // 366 days in milliseconds. It is well past the 90-day window, so only the session link can keep
  // entry 2.
  const std::uint64_t year_ago = kNow - 366ull * 86'400'000;
  d["fastingSessions"].push_back(session(false, id_of(1), year_ago, std::nullopt));
  d["entries"].push_back(note(id_of(2), year_ago, "first day", "fasting-session", link("fasting-session", id_of(1))));
  // This entry is unlinked and a year old, so it is dropped even though the session recorded at
  // the same time stays.
  d["entries"].push_back(note(id_of(3), year_ago + 5, "same id in the other mode"));
  const Json after = pruned(d, kNow);
  EXPECT_EQ(ids(after["fastingSessions"]), std::vector<std::string>({id_of(1)}));
  EXPECT_EQ(ids(after["entries"]), std::vector<std::string>({id_of(2)}));
}

// A daily log is judged by the calendar date in its own zone. In UTC, March has 29 days left after
// the 2nd, plus 30 in April and 31 in May, which puts 03-02 at 90 days before 05-31. A zone
// already on the next day moves the boundary forward one date.
TEST(LogPruningTest, DailyLogsByTheirOwnZonesDate) {
  // At kNow it is 2024-05-31 in UTC and already 2024-06-01 in Kiritimati.
  const struct {
    const char* zone;
    const char* date;
    bool stays;
  } cases[] = {
      {"UTC", "2024-03-02", false},                // 90 days before today
      {"UTC", "2024-03-03", true},                 // 89 days
      {"Pacific/Kiritimati", "2024-03-03", false},
      {"Pacific/Kiritimati", "2024-03-04", true},
  };
  for (const auto& c : cases) {
    Json d = empty_document();
    d["dailyLogs"].push_back(daily_log(id_of(1), c.date, c.zone));
    // A recent UTC log that always stays. The back() check shows pruning removes only the first
    // log and keeps the survivors' order.
    d["dailyLogs"].push_back(daily_log(id_of(2), "2024-05-30"));
    const Json after = pruned(d, kNow);
    EXPECT_EQ(after["dailyLogs"].size(), c.stays ? 2u : 1u) << c.zone << " " << c.date;
    EXPECT_EQ(after["dailyLogs"].back()["id"], id_of(2));
  }
}

TEST(LogPruningTest, TheWindowsFirstInstants) {
  Json d = empty_document(2);
  d["entries"].push_back(note(id_of(1), 0));
  d["dailySessions"].push_back(session(true, id_of(2), 0, 1));
  // With now one millisecond below the window, nothing qualifies as expired and the document comes
  // back unchanged.
  EXPECT_EQ(pruned(d, kRetentionMs - 1), d);
  const Json after = pruned(d, kRetentionMs);  // the cut-off instant is 0
  EXPECT_TRUE(after["entries"].empty());
  EXPECT_EQ(after["dailySessions"].size(), 1u);  // it ended at 1, after the cut-off
  // Pruning a schema 2 document does not add dailyLogs; only migration adds it.
  EXPECT_FALSE(after.contains("dailyLogs"));
}

TEST(LogPruningTest, NinetyDaysAndNinetyDaysLessAMillisecond) {
  // An age of exactly kRetentionMs drops both the entry and the session that ended at the same
  // instant; one millisecond younger keeps both.
  for (const auto& [age, stays] : {std::pair{kRetentionMs, false}, std::pair{kRetentionMs - 1, true}}) {
    Json d = empty_document();
    d["entries"].push_back(note(id_of(1), kNow - age));
    d["dailySessions"].push_back(session(true, id_of(2), kNow - age - 10, kNow - age));
    const Json after = pruned(d, kNow);
    EXPECT_EQ(after["entries"].size(), stays ? 1u : 0u) << age;
    EXPECT_EQ(after["dailySessions"].size(), stays ? 1u : 0u) << age;
  }
}

TEST(LogMigrationTest, Cases) {
  Json v2 = empty_document(2);
  v2["fastingSessions"].push_back(session(false, id_of(1), 1'000, 2'000));
  v2["entries"].push_back(weight(id_of(2), 1'500, 80.5, "kg"));

  // The schema 2 document is valid at kNow, because its session ended at 2,000 ms.
  auto migrated = migrate_log_document(v2, kNow);
  ASSERT_TRUE(migrated.has_value());
  Json expected = v2;
  expected["schemaVersion"] = 3;
  expected["dailyLogs"] = Json::array();
  // Migration changes only the version number and adds an empty dailyLogs array; every other
  // member is compared unchanged.
  EXPECT_EQ(*migrated, expected);

  EXPECT_EQ(migrate_log_document(*migrated, kNow), migrated);  // schema 3 passes unchanged

  Json v2_with_logs = v2;
  v2_with_logs["dailyLogs"] = Json::array();
  // A schema 2 document must not already carry dailyLogs, so this one is refused rather than
  // migrated.
  EXPECT_FALSE(migrate_log_document(v2_with_logs, kNow).has_value());

  Json ends_later = *migrated;
  ends_later["fastingSessions"][0]["endedAtMs"] = kNow + 1;
  // A session that ends after now is invalid, and migration then refuses even a document already
  // at schema 3.
  EXPECT_FALSE(migrate_log_document(ends_later, kNow).has_value());

  // Each text is refused: a version written as 2.0 rather than an integer, versions 1 and 4
  // outside the accepted range, and texts that are not objects at all.
  for (const char* text : {R"({"schemaVersion":2.0,"dailySessions":[],"fastingSessions":[],"entries":[]})",
                           R"({"schemaVersion":1,"dailySessions":[],"fastingSessions":[],"entries":[]})",
                           R"({"schemaVersion":4,"dailySessions":[],"fastingSessions":[],"entries":[],"dailyLogs":[]})",
                           "[]", "null"}) {
    EXPECT_FALSE(migrate_log_document(parse(text), kNow).has_value()) << text;
  }
}

}  // namespace
}  // namespace orvane::logging
