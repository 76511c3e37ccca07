/*
 * Opens clock.sqlite and reads and writes its single state row under a revision check. On first
 * use, open_clock_store creates both tables and sets user_version to 1. Reads go through read_row,
 * which keeps the statement alive so that the revision and text are views into it.
 * read_checked_row then asks KnownRow whether this exact text was already judged before it parses
 * anything. write_snapshot serialises the new document outside the transaction. Inside BEGIN
 * IMMEDIATE it checks the stored row and upserts a new revision, and a clear also empties
 * desktop_options. Every refusal inside the transaction rolls back.
 */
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
Error<ClockError> roll_back(sqlite::Database& db, ClockError error) {
  db.rollback_if_open();
  return fail(error);
}

}  // namespace

ClockStore open_clock_store(const Result<std::string>& data_dir) {
  if (!data_dir) return ClockError::Unavailable;
  if (!make_private_directories(*data_dir)) return ClockError::Unavailable;
  auto db = sqlite::Database::open(*data_dir + "/clock.sqlite");
  if (!db) return ClockError::Unavailable;
  if (!db->set_busy_timeout(kBusyTimeoutMs)) return ClockError::Failed;
  if (!db->apply_connection_settings()) return ClockError::Failed;
  auto version = db->user_version();
  if (!version) return ClockError::Failed;
  const auto known = static_cast<std::uint32_t>(*version);
  // A version above 1 is answered as data this code cannot read, not as a storage failure.
  if (known > 1) return ClockError::InvalidData;
  if (known == 0) {
    // One batch with its own transaction; a failure part-way is abandoned
    // when the connection closes, so user_version stays 0.
    auto created = db->exec(
        "BEGIN IMMEDIATE; CREATE TABLE IF NOT EXISTS state (id INTEGER PRIMARY KEY CHECK(id=1), "
        "revision TEXT NOT NULL, data TEXT); CREATE TABLE IF NOT EXISTS desktop_options (id "
        "INTEGER PRIMARY KEY CHECK(id=1), data TEXT NOT NULL); PRAGMA user_version=1; COMMIT;");
    if (!created) return ClockError::Failed;
  }
  return std::move(*db);
}

// The lvalue form copies the snapshot and moves from the copy, so the object it is called on is
// left intact.
Json StateSnapshot::to_json() const& { return StateSnapshot(*this).to_json(); }

Json StateSnapshot::to_json() && {
  Json object = Json::object();
  object["revision"] = std::move(revision);
  object["data"] = std::move(data);
  return object;
}

namespace {

// The row while its statement holds it: the revision, and the text (none
// for a null document). Failed for a missing statement or any storage
// class or encoding the program never writes. The views live as long as
// `statement`.
struct RowView {
  sqlite::KeptStatement statement;
  std::string_view revision = kEmptyRevision;
  std::optional<std::string_view> text;
};

Result<RowView, ClockError> read_row(sqlite::Database& db) {
  auto kept = db.keep("SELECT revision, data FROM state WHERE id=1");
  if (!kept) return fail(ClockError::Failed);
  // The statement is moved into the result before the step, so its column buffers travel with the
  // views taken below.
  RowView row{std::move(*kept), kEmptyRevision, std::nullopt};
  const sqlite::KeptStatement& select = row.statement;
  switch (select->step()) {
    case sqlite::Step::Done:
      return row;
    case sqlite::Step::Error:
      return fail(ClockError::Failed);
    case sqlite::Step::Row:
      break;
  }
  // A revision not stored as text, e.g. an integer, counts as a storage fault rather than as
  // invalid data.
  if (select->column_type(0) != SQLITE_TEXT) return fail(ClockError::Failed);
  row.revision = select->column_text(0);
  if (!is_valid_utf8(row.revision)) return fail(ClockError::Failed);
  switch (select->column_type(1)) {
    case SQLITE_NULL:
      return row;
    case SQLITE_TEXT:
      row.text = select->column_text(1);
      if (!is_valid_utf8(*row.text)) return fail(ClockError::Failed);
      return row;
    default:
      return fail(ClockError::Failed);
  }
}

// The row with what a change or a read needs to know of it. The document is
// parsed only when asked for or when its text must be checked.
struct CheckedRow {
  std::string revision;
  bool has_document = false;
  bool valid = true;              // a null document is
  std::optional<Json> document;  // when asked for
};

Result<CheckedRow, ClockError> read_checked_row(sqlite::Database& db, KnownRow& known, bool want_document) {
  auto row = read_row(db);
  if (!row) return Error{row.error()};
  CheckedRow checked;
  checked.revision = std::string(row->revision);
  // A null document is valid and needs neither a parse nor a cache lookup.
  if (!row->text) return checked;
  checked.has_document = true;
  const std::uint64_t now = now_ms();
  // recall answers only when the text matches the remembered one byte for byte; validity is
  // compared against this call's now each time from the cached valid_from.
  const std::optional<bool> recalled = known.recall(*row->text, now);
  if (recalled) {
    checked.valid = *recalled;
    // Returning here skips the parse when the caller needs only validity, or when the document is
    // invalid and would not be returned anyway.
    if (!want_document || !checked.valid) return checked;
    if (const Json* document = known.document()) {
      checked.document = *document;
      return checked;
    }
  }
  auto document = parse_json_strict(*row->text);
  if (!document) return fail(ClockError::InvalidData);
  // Only an unremembered text is judged here; a recalled one already has its validity, and this
  // parse only recovers its document.
  if (!recalled) {
    const auto valid_from = valid_from_ms(*document);
    known.remember(*row->text, valid_from);
    // Valid only when valid_from_ms gives a moment not after now; e.g. a document valid from 5000
    // and checked at 4999 is invalid.
    checked.valid = valid_from && *valid_from <= now;
  }
  if (want_document && checked.valid) {
    known.remember_document(*document);
    checked.document = std::move(*document);
  }
  return checked;
}

}  // namespace

std::optional<bool> KnownRow::recall(std::string_view text, std::uint64_t now_ms) const {
  if (!known_ || text != text_) return std::nullopt;
  return valid_from_ && *valid_from_ <= now_ms;
}

void KnownRow::remember(std::string_view text, std::optional<std::uint64_t> valid_from) {
  // Texts over kMaxKeptBytes are not copied, and settle then marks nothing known, so recall
  // answers nullopt for them.
  text_.assign(text.size() <= kMaxKeptBytes ? text : std::string_view());
  settle(text.size() <= kMaxKeptBytes, valid_from);
}

void KnownRow::adopt(std::string&& text, std::optional<std::uint64_t> valid_from) {
  const bool kept = text.size() <= kMaxKeptBytes;
  if (kept) {
    // The new text takes text_'s place, and the old text's buffer is kept, emptied, as the spare
    // for the next write.
    std::swap(text_, text);
    spare_ = std::move(text);
    spare_.clear();
  } else {
    text_.clear();
  }
  settle(kept, valid_from);
}

void KnownRow::settle(bool known, std::optional<std::uint64_t> valid_from) {
  known_ = known;
  valid_from_ = valid_from;
  document_.reset();
}

Result<StoredState, ClockError> read_snapshot(sqlite::Database& db) {
  auto row = read_row(db);
  if (!row) return Error{row.error()};
  StoredState stored{std::string(row->revision), std::nullopt};
  if (!row->text) return stored;
  auto document = parse_json_strict(*row->text);
  if (!document) return fail(ClockError::InvalidData);
  stored.document = std::move(*document);
  return stored;
}

Result<StateSnapshot, ClockError> read_valid_snapshot(sqlite::Database& db, KnownRow& known) {
  auto row = read_checked_row(db, known, /*want_document=*/true);
  if (!row) return Error{row.error()};
  if (!row->valid) return fail(ClockError::InvalidData);
  return StateSnapshot{std::move(row->revision),
                       row->document ? std::move(*row->document) : Json(nullptr)};
}

Result<StateSnapshot, ClockError> write_snapshot(sqlite::Database& db, const std::string& expected,
                                     std::optional<Json> document) {
  KnownRow fresh;
  return write_snapshot(db, expected, std::move(document), fresh);
}

Result<StateSnapshot, ClockError> write_snapshot(sqlite::Database& db, const std::string& expected,
                                     std::optional<Json> document, KnownRow& known) {
  // The text to store is written first: its length is the size the check
  // needs, and the transaction below is not held open while it is written.
  std::string text;
  std::optional<std::uint64_t> valid_from;
  if (document) {
    text = known.spare_buffer();
    // When writing the canonical text fails (it is bounded by kMaxDocumentBytes), valid_from stays
    // empty and the document is refused below.
    if (write_canonical_json_text(*document, kMaxDocumentBytes, text)) {
      valid_from = valid_from_ms(*document, text.size());
    }
    // A document not yet valid now, e.g. one dated later than the clock, is refused before any
    // transaction starts.
    if (!valid_from || *valid_from > now_ms()) return fail(ClockError::InvalidData);
  }
  if (!db.exec("BEGIN IMMEDIATE")) return fail(ClockError::Failed);

  auto stored = read_checked_row(db, known, /*want_document=*/false);
  const bool stored_invalid = stored && !stored->valid;
  // A clear with the reset token may replace a row that cannot be read or does not validate;
  // otherwise a clear must name the stored revision like any commit.
  const bool reset = !document && expected == kResetInvalidState && (!stored || stored_invalid);
  if (!reset) {
    if (!stored) return roll_back(db, stored.error());
    if (expected != stored->revision) return roll_back(db, ClockError::Conflict);
    if (stored_invalid) return roll_back(db, ClockError::InvalidData);
  }

  StateSnapshot snapshot{new_state_revision(), nullptr};
  auto kept = db.keep(
      "INSERT INTO state(id, revision, data) VALUES(1, ?1, ?2) ON CONFLICT(id) DO UPDATE SET "
      "revision=excluded.revision, data=excluded.data");
  if (!kept) return roll_back(db, ClockError::Failed);
  sqlite::KeptStatement& write = *kept;
  const bool bound = write->bind_text(1, snapshot.revision) &&
                     (document ? write->bind_text(2, text) : write->bind_null(2));
  if (!bound || write->step() != sqlite::Step::Done) return roll_back(db, ClockError::Failed);
  write.finish();  // reset before COMMIT
  if (document) snapshot.data = std::move(*document);

  // A clear also drops the stored desktop options in the same transaction, so both go or neither
  // does.
  if (!document && !db.exec("DELETE FROM desktop_options")) return roll_back(db, ClockError::Failed);
  if (!db.exec("COMMIT")) return roll_back(db, ClockError::Failed);
  // The written text is remembered only after COMMIT succeeds, so a rolled-back write never leaves
  // the cache describing a row that was not stored.
  if (document) known.adopt(std::move(text), valid_from);
  return snapshot;
}

}  // namespace orvane::clock
