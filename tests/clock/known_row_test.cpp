// What the store remembers of its row: an answer is reused only for the
// very text it was found for, at a moment it holds for, and the document a
// read answers is always the stored one, never the one a commit was given.

#include <gtest/gtest.h>

#include <string>

#include "clock/clock_store.h"
#include "clock/validate_state.h"
#include "fixtures.h"
#include "support/clocks.h"
#include "support/json_canonical.h"

namespace orvane::clock {
namespace {

using namespace orvane::clock::testing;

TEST(KnownRowTest, RecallsOnlyTheRememberedTextAndOnlyFromItsMoment) {
  KnownRow known;
  EXPECT_FALSE(known.recall("{}", 5).has_value());
  known.remember("{\"a\":1}", 1000);
  EXPECT_EQ(known.recall("{\"a\":1}", 999), false);
  EXPECT_EQ(known.recall("{\"a\":1}", 1000), true);
  EXPECT_FALSE(known.recall("{\"a\":2}", 1000).has_value());
  EXPECT_FALSE(known.recall("{\"a\":1} ", 1000).has_value());
  known.remember("{}", std::nullopt);  // never valid
  EXPECT_EQ(known.recall("{}", UINT64_MAX), false);
  EXPECT_EQ(known.document(), nullptr);

  const std::string huge(3 * 1'048'576, ' ');
  known.remember(huge, 0);
  EXPECT_FALSE(known.recall(huge, 0).has_value());
  known.remember_document(Json::object());
  EXPECT_EQ(known.document(), nullptr);
}

// A written text is kept itself, and the buffer of the one before it is
// handed out, empty, for the next text to be written into.
TEST(KnownRowTest, AnAdoptedTextIsRecalledAndItsPredecessorsBufferReused) {
  KnownRow known;
  EXPECT_TRUE(known.spare_buffer().empty());
  std::string first = "{\"a\":1}";
  known.adopt(std::move(first), 10);
  EXPECT_EQ(known.recall("{\"a\":1}", 10), true);
  std::string second = known.spare_buffer();
  EXPECT_TRUE(second.empty());
  second = "{\"b\":" + std::string(200, '2') + "}";
  const std::string second_text = second;
  known.adopt(std::move(second), 20);
  EXPECT_FALSE(known.recall("{\"a\":1}", 20).has_value());
  EXPECT_EQ(known.recall(second_text, 19), false);
  EXPECT_EQ(known.recall(second_text, 20), true);
  const std::string spare = known.spare_buffer();
  EXPECT_TRUE(spare.empty());
  EXPECT_TRUE(known.spare_buffer().empty());  // handed out once

  std::string huge(3 * 1'048'576, ' ');
  known.adopt(std::move(huge), 0);
  EXPECT_FALSE(known.recall(std::string(3 * 1'048'576, ' '), 0).has_value());
  EXPECT_FALSE(known.recall(second_text, 20).has_value());
}

TEST(KnownRowTest, ValidFromIsTheLatestRecordedTime) {
  const std::uint64_t start = now_ms() - 7'200'000;
  const Json document =
      with_sessions(valid_document(), Json::array({ended_session(1, start, start + 3'600'000)}));
  EXPECT_EQ(valid_from_ms(document), start + 3'600'000);
  EXPECT_EQ(valid_from_ms(valid_document()), 0u);
  Json unknown_member = valid_document();
  unknown_member["extra"] = true;
  EXPECT_FALSE(valid_from_ms(unknown_member).has_value());
}

struct KnownRowStoreTest : ::testing::Test {
  TempDir dir;
  sqlite::Database db;
  KnownRow known;

  void SetUp() override {
    ClockStore store = open_clock_store(dir.str());
    ASSERT_TRUE(std::holds_alternative<sqlite::Database>(store));
    db = std::move(std::get<sqlite::Database>(store));
  }

  // Another process's connection changing the row behind the store's back.
  void overwrite(const std::string& revision, const std::string& text) {
    auto other = sqlite::Database::open(dir.str() + "/clock.sqlite");
    ASSERT_TRUE(other.ok());
    auto write = other->prepare("UPDATE state SET revision=?1, data=?2 WHERE id=1");
    ASSERT_TRUE(write.ok());
    ASSERT_TRUE(write->bind_text(1, revision));
    ASSERT_TRUE(write->bind_text(2, text));
    ASSERT_EQ(write->step(), sqlite::Step::Done);
  }
};

TEST_F(KnownRowStoreTest, AReadAnswersTheStoredDocumentEvenRightAfterACommit) {
  Json unsorted = valid_document();
  unsorted.erase("schemaVersion");
  unsorted["schemaVersion"] = 1;  // now after "sessions"
  auto written = write_snapshot(db, "empty", unsorted, known);
  ASSERT_TRUE(written.ok()) << clock_error_text(written.error());
  for (int i = 0; i < 2; ++i) {  // the first read parses, the second reuses
    auto read = read_valid_snapshot(db, known);
    ASSERT_TRUE(read.ok()) << clock_error_text(read.error());
    EXPECT_EQ(read->revision, written->revision);
    EXPECT_EQ(to_json_text(read->data), to_canonical_json_text(unsorted));
  }
}

TEST_F(KnownRowStoreTest, ARowChangedElsewhereIsReadAndCheckedAgain) {
  auto written = write_snapshot(db, "empty", valid_document(), known);
  ASSERT_TRUE(written.ok());
  ASSERT_TRUE(read_valid_snapshot(db, known).ok());

  // The same revision over a document that no longer validates.
  Json future = with_sessions(valid_document(), Json::array({recording_session(1, now_ms() + 3'600'000)}));
  overwrite(written->revision, to_canonical_json_text(future));
  auto read = read_valid_snapshot(db, known);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error(), ClockError::InvalidData);
  auto commit = write_snapshot(db, written->revision, valid_document(), known);
  ASSERT_FALSE(commit.ok());
  EXPECT_EQ(commit.error(), ClockError::InvalidData);

  // And back to a valid one that differs from the first.
  Json dark = valid_document();
  dark["preferences"]["display"]["theme"] = "dark";
  overwrite(written->revision, to_canonical_json_text(dark));
  read = read_valid_snapshot(db, known);
  ASSERT_TRUE(read.ok()) << clock_error_text(read.error());
  EXPECT_EQ(read->data["preferences"]["display"]["theme"], "dark");
  EXPECT_TRUE(write_snapshot(db, written->revision, valid_document(), known).ok());
}

}  // namespace
}  // namespace orvane::clock
