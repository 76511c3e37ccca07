#include "clock/clock_store.h"

#include <cstdint>

#include "clock/revision.h"
#include "clock/validate_state.h"
#include "support/clocks.h"
#include "support/data_folder.h"
#include "support/json_canonical.h"
#include "support/utf8.h"

namespace orvane::clock {
namespace {

constexpr int kBusyTimeoutMs = 3000;

// Undoes the open transaction and passes the error on.
Error roll_back(sqlite::Database& db, std::string error) {
  db.rollback_if_open();
  return fail(std::move(error));
}

}  // namespace

ClockStore open_clock_store(const Result<std::string>& data_dir) {
  if (!data_dir) return data_dir.error();
  if (!make_private_directories(*data_dir)) return std::string("unavailable");
  auto db = sqlite::Database::open(*data_dir + "/clock.sqlite");
  if (!db) return std::string("unavailable");
  if (!db->set_busy_timeout(kBusyTimeoutMs)) return std::string("failed");
  if (!db->apply_connection_settings()) return std::string("failed");
  auto version = db->user_version();
  if (!version) return std::string("failed");
  const auto known = static_cast<std::uint32_t>(*version);
  if (known > 1) return std::string("invalid-data");
  if (known == 0) {
    // One batch with its own transaction; a failure part-way is abandoned
    // when the connection closes, so user_version stays 0.
    auto created = db->exec(
        "BEGIN IMMEDIATE; CREATE TABLE IF NOT EXISTS state (id INTEGER PRIMARY KEY CHECK(id=1), "
        "revision TEXT NOT NULL, data TEXT); CREATE TABLE IF NOT EXISTS desktop_options (id "
        "INTEGER PRIMARY KEY CHECK(id=1), data TEXT NOT NULL); PRAGMA user_version=1; COMMIT;");
    if (!created) return std::string("failed");
  }
  return std::move(*db);
}

Json StateSnapshot::to_json() const {
  Json object = Json::object();
  object["revision"] = revision;
  object["data"] = data;
  return object;
}

Result<StoredState> read_snapshot(sqlite::Database& db) {
  auto select = db.prepare("SELECT revision, data FROM state WHERE id=1");
  if (!select) return fail("failed");
  switch (select->step()) {
    case sqlite::Step::Done:
      return StoredState{std::string(kEmptyRevision), std::nullopt};
    case sqlite::Step::Error:
      return fail("failed");
    case sqlite::Step::Row:
      break;
  }
  if (select->column_type(0) != SQLITE_TEXT) return fail("failed");
  const std::string_view revision = select->column_text(0);
  if (!is_valid_utf8(revision)) return fail("failed");
  StoredState stored{std::string(revision), std::nullopt};
  switch (select->column_type(1)) {
    case SQLITE_NULL:
      return stored;
    case SQLITE_TEXT: {
      const std::string_view text = select->column_text(1);
      if (!is_valid_utf8(text)) return fail("failed");
      auto document = parse_json_strict(text);
      if (!document) return fail("invalid-data");
      stored.document = std::move(*document);
      return stored;
    }
    default:
      return fail("failed");
  }
}

Result<StateSnapshot> write_snapshot(sqlite::Database& db, const std::string& expected,
                                     std::optional<Json> document) {
  if (document && !validate_state(*document, now_ms())) return fail("invalid-data");
  if (!db.exec("BEGIN IMMEDIATE")) return fail("failed");

  auto stored = read_snapshot(db);
  const bool stored_invalid =
      stored && stored->document && !validate_state(*stored->document, now_ms());
  const bool reset = !document && expected == kResetInvalidState && (!stored || stored_invalid);
  if (!reset) {
    if (!stored) return roll_back(db, stored.error());
    if (expected != stored->revision) return roll_back(db, "conflict");
    if (stored_invalid) return roll_back(db, "invalid-data");
  }

  StateSnapshot snapshot{new_state_revision(), nullptr};
  auto write = db.prepare(
      "INSERT INTO state(id, revision, data) VALUES(1, ?1, ?2) ON CONFLICT(id) DO UPDATE SET "
      "revision=excluded.revision, data=excluded.data");
  if (!write) return roll_back(db, "failed");
  const bool bound = write->bind_text(1, snapshot.revision) &&
                     (document ? write->bind_text(2, to_canonical_json_text(*document))
                               : write->bind_null(2));
  if (!bound || write->step() != sqlite::Step::Done) return roll_back(db, "failed");
  write = sqlite::Statement();  // finalised before COMMIT
  if (document) snapshot.data = std::move(*document);

  if (!document && !db.exec("DELETE FROM desktop_options")) return roll_back(db, "failed");
  if (!db.exec("COMMIT")) return roll_back(db, "failed");
  return snapshot;
}

}  // namespace orvane::clock
