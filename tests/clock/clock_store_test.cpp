// The revision protocol against a real clock.sqlite in a temporary folder.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <regex>
#include <string>

#include "clock/clock_store.h"
#include "clock/revision.h"
#include "clock/validate_state.h"
#include "fixtures.h"
#include "support/clocks.h"
#include "support/json_canonical.h"

namespace orvane::clock {
namespace {

using namespace orvane::clock::testing;

// Each test opens a fresh store in its own folder. SetUp asserts that the open produced a database
// and not a ClockError, and prints the error text if it did not.
struct ClockStoreTest : ::testing::Test {
  TempDir dir;
  sqlite::Database db;

  void SetUp() override {
    ClockStore store = open_clock_store(dir.str());
    ASSERT_TRUE(std::holds_alternative<sqlite::Database>(store)) << clock_error_text(std::get<ClockError>(store));
    db = std::move(std::get<sqlite::Database>(store));
  }

  // A second connection, as another process would have: for seeding rows
  // the program itself would never write.
  sqlite::Database other() {
    // The second connection opens the same clock.sqlite file that open_clock_store used inside the
    // folder.
    auto second = sqlite::Database::open(dir.str() + "/clock.sqlite");
    EXPECT_TRUE(second.ok());
    // A 3000 ms busy timeout makes the seeding wait for a lock instead of failing at once.
    EXPECT_TRUE(second->set_busy_timeout(3000));
    return std::move(*second);
  }

  // The row as raw bytes, to prove a refusal changed nothing.
  std::string raw_row() {
    // quote() renders both columns as SQL literals, so a change of value, storage class or NUL
    // byte shows in the comparison. "<no row>" stands for an absent row.
    auto select = db.prepare("SELECT quote(revision) || '|' || quote(data) FROM state WHERE id=1");
    if (!select || select->step() != sqlite::Step::Row) return "<no row>";
    return std::string(select->column_text(0));
  }

  // Returns the new revision, or an empty string on refusal with the error text stored in error
  // when it is given. Tests use the empty result as the refusal marker.
  std::string commit(const std::string& expected, Json document, std::string* error = nullptr) {
    auto written = write_snapshot(db, expected, std::move(document));
    if (!written) {
      if (error) *error = clock_error_text(written.error());
      return {};
    }
    return written->revision;
  }

  Json future_session_document() {
    // The recording session starts an hour after now_ms(), with history enabled.
    return with_sessions(valid_document(), Json::array({recording_session(1, now_ms() + 3'600'000)}));
  }
};

// A fresh store reads as revision "empty" with no document. A newly made revision loses as a
// conflict and creates no row; only "empty" is accepted.
TEST_F(ClockStoreTest, FirstReadIsEmptyAndOnlyEmptyMayCommitFirst) {
  auto stored = read_snapshot(db);
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ(stored->revision, "empty");
  EXPECT_FALSE(stored->document.has_value());

  std::string error;
  EXPECT_EQ(commit(new_state_revision(), valid_document(), &error), "");
  EXPECT_EQ(error, "conflict");
  EXPECT_EQ(raw_row(), "<no row>");
  EXPECT_NE(commit("empty", valid_document()), "");
}

// After first was replaced by second, a commit based on first is a conflict, and the row keeps
// second's "dark" theme.
TEST_F(ClockStoreTest, StaleRevisionLosesAndTheRowKeepsTheWinner) {
  const std::string first = commit("empty", valid_document());
  Json changed = valid_document();
  changed["preferences"]["display"]["theme"] = "dark";
  const std::string second = commit(first, changed);
  ASSERT_NE(second, "");

  std::string error;
  Json stale = valid_document();
  stale["preferences"]["display"]["theme"] = "light";
  EXPECT_EQ(commit(first, stale, &error), "");
  EXPECT_EQ(error, "conflict");
  auto stored = read_snapshot(db);
  EXPECT_EQ(stored->revision, second);
  EXPECT_EQ((*stored->document)["preferences"]["display"]["theme"], "dark");
}

// The writes chain each revision into the next one. Every third write (when i % 3 is 2) clears the
// document instead. Each returned revision must match the version-4 form and be new.
TEST_F(ClockStoreTest, EveryChangeGetsAFreshVersion4Revision) {
  // Lowercase hex, with version digit 4 and a variant digit of 8, 9, a or b.
  const std::regex v4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  std::string revision = "empty";
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    auto written = i % 3 == 2 ? write_snapshot(db, revision, std::nullopt)
                              : write_snapshot(db, revision, valid_document());
    ASSERT_TRUE(written.ok()) << clock_error_text(written.error());
    EXPECT_TRUE(std::regex_match(written->revision, v4)) << written->revision;
    EXPECT_TRUE(seen.insert(written->revision).second);
    revision = written->revision;
  }
}

// The stored text must equal the canonical text of the input: compact, with members sorted at
// every level.
TEST_F(ClockStoreTest, StoredTextIsCompactWithSortedMembers) {
  const Json document = parse(R"({"sessions":[],"preferences":{"storage":{"historyEnabled":false,"rememberSettings":true},
    "sound":{"quietHours":{"start":"22:00","end":"06:00"},"volume":0.25,"fastingStartTone":"soft-bell","eatingStartTone":"gentle-fall","enabled":true},
    "display":{"theme":"dark","timeFormat":"24-hour"},"lastKnownTimeZone":"UTC","schedule":null,"schemaVersion":1},"schemaVersion":1})");
  auto written = write_snapshot(db, "empty", document);
  ASSERT_TRUE(written.ok());
  EXPECT_EQ(to_canonical_json_text(written->data), to_canonical_json_text(document));
  // The serialized result starts with its "revision" member.
  EXPECT_EQ(written->to_json().dump().substr(0, 12), R"({"revision":)");

  auto select = db.prepare("SELECT data FROM state WHERE id=1");
  ASSERT_EQ(select->step(), sqlite::Step::Row);
  const std::string text(select->column_text(0));
  EXPECT_EQ(text, to_canonical_json_text(document));
  EXPECT_EQ(text.find(' '), std::string::npos);
  EXPECT_LT(text.find("\"preferences\""), text.find("\"schemaVersion\":1}"));
  auto stored = read_snapshot(db);
  // Equal as JSON: the same text once both are written canonically.
  EXPECT_EQ(to_canonical_json_text(*stored->document), to_canonical_json_text(document));
}

// Each refused document is InvalidData, with no transaction left open and total_changes()
// unchanged, so nothing was written. Json(nullptr) is a JSON null document, which is not the same
// as std::nullopt, the clear.
TEST_F(ClockStoreTest, RefusedDocumentsOpenNoTransaction) {
  const std::string revision = commit("empty", valid_document());
  const std::string before = raw_row();
  const std::int64_t changes = db.total_changes();
  Json unknown_member = valid_document();
  unknown_member["extra"] = true;
  for (const Json& bad : {Json(nullptr), Json(5), unknown_member}) {
    auto written = write_snapshot(db, revision, bad);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), ClockError::InvalidData);
    EXPECT_FALSE(db.in_transaction());
  }
  EXPECT_EQ(db.total_changes(), changes);
  EXPECT_EQ(raw_row(), before);
}

// Past 1 MiB of compact text a document is refused before anything else is
// looked at, so the refusal is the same whatever else it breaks.
TEST_F(ClockStoreTest, ADocumentPastTheSizeLimitIsRefused) {
  const std::string revision = commit("empty", valid_document());
  const std::string before = raw_row();
  Json oversized = valid_document();
  // The padding alone holds kMaxDocumentBytes characters, so the compact text is past the limit.
  // The member is also unknown, and both faults give InvalidData.
  oversized["padding"] = std::string(kMaxDocumentBytes, 'x');
  auto written = write_snapshot(db, revision, oversized);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error(), ClockError::InvalidData);
  EXPECT_FALSE(db.in_transaction());
  EXPECT_EQ(raw_row(), before);
}

// Clearing writes a null document under a new revision and empties desktop_options.
TEST_F(ClockStoreTest, ClearNullsTheDocumentAndDropsTheOptionsRow) {
  const std::string revision = commit("empty", valid_document());
  ASSERT_TRUE(db.exec("INSERT INTO desktop_options(id,data) VALUES(1,'{}')").ok());
  auto cleared = write_snapshot(db, revision, std::nullopt);
  ASSERT_TRUE(cleared.ok());
  EXPECT_TRUE(cleared->data.is_null());
  auto stored = read_snapshot(db);
  EXPECT_EQ(stored->revision, cleared->revision);
  EXPECT_FALSE(stored->document.has_value());
  auto count = db.prepare("SELECT count(*) FROM desktop_options");
  ASSERT_EQ(count->step(), sqlite::Step::Row);
  EXPECT_EQ(count->column_int64(0), 0);
}

// The seeded session starts an hour after now, so the stored row fails validation. A commit or a
// clear with its revision is then invalid-data, and a commit under "reset-invalid-state" is a
// conflict. The raw row stays untouched until a reset clears it.
TEST_F(ClockStoreTest, AStoredDocumentThatNoLongerValidatesIsProtected) {
  const std::string revision = "11111111-1111-4111-8111-111111111111";
  auto seed = other();
  auto insert = seed.prepare("INSERT INTO state(id, revision, data) VALUES(1, ?1, ?2)");
  ASSERT_TRUE(insert->bind_text(1, revision));
  ASSERT_TRUE(insert->bind_text(2, to_canonical_json_text(future_session_document())));
  ASSERT_EQ(insert->step(), sqlite::Step::Done);
  const std::string before = raw_row();

  std::string error;
  EXPECT_EQ(commit(revision, valid_document(), &error), "");
  EXPECT_EQ(error, "invalid-data");
  auto clear = write_snapshot(db, revision, std::nullopt);
  ASSERT_FALSE(clear.ok());
  EXPECT_EQ(clear.error(), ClockError::InvalidData);
  EXPECT_EQ(commit("reset-invalid-state", valid_document(), &error), "");
  EXPECT_EQ(error, "conflict");  // commits never reset
  EXPECT_EQ(raw_row(), before);

  // Only the reset token together with a clear replaces a row that no longer validates.
  auto reset = write_snapshot(db, "reset-invalid-state", std::nullopt);
  ASSERT_TRUE(reset.ok()) << clock_error_text(reset.error());
  EXPECT_TRUE(reset->data.is_null());
}

// The reset token is refused as Conflict once the stored document is valid.
TEST_F(ClockStoreTest, ResetOverAValidDocumentIsAConflict) {
  commit("empty", valid_document());
  auto reset = write_snapshot(db, "reset-invalid-state", std::nullopt);
  ASSERT_FALSE(reset.ok());
  EXPECT_EQ(reset.error(), ClockError::Conflict);
}

TEST_F(ClockStoreTest, ARevisionIsComparedWholePastANulByte) {
  using namespace std::string_literals;
  // char(0) puts a NUL inside the stored revision.
  ASSERT_TRUE(db.exec("INSERT INTO state VALUES(1, 'r'||char(0)||'x', NULL)").ok());
  auto stored = read_snapshot(db);
  ASSERT_TRUE(stored.ok()) << clock_error_text(stored.error());
  EXPECT_EQ(stored->revision, "r\0x"s);
  std::string error;
  // "r" is a prefix of "r\0x" up to the NUL, yet it loses as a conflict. Only the whole revision
  // commits.
  EXPECT_EQ(commit("r", valid_document(), &error), "");
  EXPECT_EQ(error, "conflict");
  EXPECT_NE(commit("r\0x"s, valid_document()), "");
}

TEST_F(ClockStoreTest, UnreadableRows) {
  struct Case {
    const char* name;
    sqlite::Sql seed;
    const char* read_error;
  };
  // Data or a revision that is not text, or text that is not UTF-8, reads as failed. UTF-8 text
  // that is not strict JSON reads as invalid-data.
  const Case cases[] = {
      {"data INTEGER", "INSERT OR REPLACE INTO state VALUES(1, 'r', 5)", "failed"},
      {"data REAL", "INSERT OR REPLACE INTO state VALUES(1, 'r', 0.5)", "failed"},
      {"data BLOB", "INSERT OR REPLACE INTO state VALUES(1, 'r', x'7b7d')", "failed"},
      {"data not JSON", "INSERT OR REPLACE INTO state VALUES(1, 'r', 'not json')", "invalid-data"},
      {"data with trailing text", "INSERT OR REPLACE INTO state VALUES(1, 'r', '{} x')", "invalid-data"},
      {"data with a byte-order mark", "INSERT OR REPLACE INTO state VALUES(1, 'r', CAST(x'efbbbf7b7d' AS TEXT))", "invalid-data"},
      {"data then a NUL", "INSERT OR REPLACE INTO state VALUES(1, 'r', '{}'||char(0))", "invalid-data"},
      {"data then a NUL and junk", "INSERT OR REPLACE INTO state VALUES(1, 'r', '{}'||char(0)||'{\"this is\": not json')", "invalid-data"},
      {"data with a repeated member", "INSERT OR REPLACE INTO state VALUES(1, 'r', '{\"a\":1,\"a\":2}')", "invalid-data"},
      {"data not UTF-8", "INSERT OR REPLACE INTO state VALUES(1, 'r', CAST(x'22ff22' AS TEXT))", "failed"},
      {"revision BLOB", "INSERT OR REPLACE INTO state VALUES(1, x'72', NULL)", "failed"},
      {"revision INTEGER", "INSERT OR REPLACE INTO state VALUES(1, 7, NULL)", "failed"},
      {"revision not UTF-8", "INSERT OR REPLACE INTO state VALUES(1, CAST(x'ff' AS TEXT), NULL)", "failed"},
  };
  // Only a file changed outside the program can hold these; without declared
  // column types SQLite keeps every storage class as given.
  ASSERT_TRUE(db.exec("DROP TABLE state; CREATE TABLE state (id INTEGER PRIMARY KEY CHECK(id=1), "
                      "revision NOT NULL, data)")
                  .ok());
  // INSERT OR REPLACE rewrites the single id=1 row, so each case sees only its own seed.
  for (const Case& c : cases) {
    ASSERT_TRUE(db.exec(c.seed).ok()) << c.name;
    auto stored = read_snapshot(db);
    ASSERT_FALSE(stored.ok()) << c.name;
    EXPECT_EQ(clock_error_text(stored.error()), c.read_error) << c.name;
    // A stale or even matching revision answers the read's error, not "conflict".
    std::string error;
    // Both "r", which matches the seeded revision, and the reset token with a document report the
    // read error.
    EXPECT_EQ(commit("r", valid_document(), &error), "") << c.name;
    EXPECT_EQ(error, c.read_error) << c.name;
    EXPECT_EQ(commit("reset-invalid-state", valid_document(), &error), "") << c.name;
    EXPECT_EQ(error, c.read_error) << c.name;
  }
  // After the last seed, a revision that is not UTF-8, a reset that clears the document is still
  // accepted.
  auto reset = write_snapshot(db, "reset-invalid-state", std::nullopt);
  EXPECT_TRUE(reset.ok());
}

TEST_F(ClockStoreTest, AWriterHoldingTheLockPastTheBusyTimeoutMeansFailed) {
  const std::string revision = commit("empty", valid_document());
  const std::string before = raw_row();
  auto holder = other();
  // BEGIN IMMEDIATE takes the write lock on the other connection and keeps it until the rollback.
  ASSERT_TRUE(holder.exec("BEGIN IMMEDIATE").ok());
  const auto started = std::chrono::steady_clock::now();
  std::string error;
  EXPECT_EQ(commit(revision, valid_document(), &error), "");
  EXPECT_EQ(error, "failed");
  // The commit must have waited at least 2.9 s before answering "failed".
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2900));
  ASSERT_TRUE(holder.exec("ROLLBACK").ok());
  EXPECT_EQ(raw_row(), before);
  // The refused commit changed nothing, so once the lock is released the same revision commits.
  EXPECT_NE(commit(revision, valid_document()), "");
}

struct OpenStoreTest : ::testing::Test {
  TempDir dir;
  std::string path() const { return dir.str() + "/app/clock.sqlite"; }
  // Returns an empty string when the store opens, and otherwise the error's text.
  std::string store_error(const Result<std::string>& data_dir) {
    ClockStore store = open_clock_store(data_dir);
    return std::holds_alternative<ClockError>(store) ? std::string(clock_error_text(std::get<ClockError>(store))) : "";
  }
  std::string file_bytes() {
    std::ifstream in(path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(OpenStoreTest, FirstOpenCreatesBothTablesAtVersion1) {
  EXPECT_EQ(store_error(dir.str() + "/app"), "");
  auto db = sqlite::Database::open(path());
  EXPECT_EQ(*db->user_version(), 1);
  // The names come out sorted and joined, so the file must contain exactly these two objects.
  auto names = db->prepare("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master ORDER BY name)");
  ASSERT_EQ(names->step(), sqlite::Step::Row);
  EXPECT_EQ(names->column_text(0), "desktop_options,state");
  EXPECT_EQ(store_error(dir.str() + "/app"), "");  // opening again changes nothing
}

TEST_F(OpenStoreTest, UnknownVersionsAreLeftUntouched) {
  std::filesystem::create_directories(dir.path / "app");
  // Both 2 and -1 are unknown versions: opening answers invalid-data and leaves the file byte for
  // byte as it was.
  for (sqlite::Sql set : {sqlite::Sql("PRAGMA user_version=2"), sqlite::Sql("PRAGMA user_version=-1")}) {
    {
      // The inner scope closes this connection before the file's bytes are read.
      auto db = sqlite::Database::open(path());
      ASSERT_TRUE(db->exec(set).ok());
    }
    const std::string before = file_bytes();
    EXPECT_EQ(store_error(dir.str() + "/app"), "invalid-data");
    EXPECT_EQ(file_bytes(), before);
  }
}

TEST_F(OpenStoreTest, DataFolderProblemsAreUnavailable) {
  // A data folder that is already a failure passes through as unavailable.
  EXPECT_EQ(store_error(Result<std::string>(fail("unavailable"))), "unavailable");
  std::ofstream(dir.path / "file") << "x";
  // The path runs through a regular file, so the app folder cannot be made.
  EXPECT_EQ(store_error(dir.str() + "/file/app"), "unavailable");
  if (::geteuid() != 0) {  // root ignores folder permissions
    std::filesystem::create_directories(dir.path / "locked");
    // Read and execute permission only, so no app folder can be created inside it.
    std::filesystem::permissions(dir.path / "locked", std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_exec);
    EXPECT_EQ(store_error(dir.str() + "/locked/app"), "unavailable");
  }
}

}  // namespace
}  // namespace orvane::clock
