#pragma once
// The settings document's row in clock.sqlite and the revision protocol that
// guards it: every change names the revision its writer last saw, and any
// other revision is refused with Conflict.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "clock/clock_error.h"
#include "support/json.h"
#include "support/result.h"
#include "support/sqlite.h"

namespace orvane::clock {

// The open clock.sqlite, or the error its opening produced (Unavailable,
// Failed or InvalidData), which the state commands then answer.
using ClockStore = std::variant<sqlite::Database, ClockError>;

// Opens and, on first use, initialises clock.sqlite in `data_dir` (no data
// folder is Unavailable).
ClockStore open_clock_store(const Result<std::string>& data_dir);

struct StateSnapshot {
  std::string revision;
  Json data;  // the document, or null

  // {"revision":…,"data":…}, in this order; the second form moves the
  // document into the answer instead of copying it.
  Json to_json() const&;
  Json to_json() &&;
};

struct StoredState {
  std::string revision;
  std::optional<Json> document;
};

// What the store knows of the text last read from or written to its row.
// Whether a text holds a valid document depends on nothing but the text and
// the present moment (see valid_from_ms), and its document on nothing but
// the text; so both are kept with a copy of the text, and an unchanged row
// is neither parsed nor checked again to be committed over, nor parsed
// again to be read. Used under the store's lock, like the connection.
class KnownRow {
 public:
  // validate_state's answer for the document of `text` at `now_ms`, when
  // `text` is the one remembered.
  std::optional<bool> recall(std::string_view text, std::uint64_t now_ms) const;
  // The document read from the remembered text, once a read has parsed it.
  const Json* document() const { return document_ ? &*document_ : nullptr; }

  // The answer for a text whose document was just checked or written; the
  // document the text reads as is not known yet.
  void remember(std::string_view text, std::optional<std::uint64_t> valid_from);
  // As remember, keeping the text itself rather than a copy of it.
  void adopt(std::string&& text, std::optional<std::uint64_t> valid_from);
  // An empty string to write the next text into: the buffer of the text
  // adopted before the present one, so that a commit after a commit of a
  // large document takes no new buffer for its text.
  std::string spare_buffer() { return std::exchange(spare_, std::string()); }
  // The document the remembered text was just read as.
  void remember_document(const Json& document) {
    if (known_) document_ = document;
  }

 private:
  // A stored text may be of any length; only texts a document could have
  // are kept.
  static constexpr std::size_t kMaxKeptBytes = 2 * 1'048'576;
  // What is known once text_ holds the remembered text (or nothing).
  void settle(bool known, std::optional<std::uint64_t> valid_from);
  bool known_ = false;
  std::string text_;
  std::string spare_;  // empty, with the capacity of an earlier text
  std::optional<std::uint64_t> valid_from_;
  std::optional<Json> document_;
};

// The row as stored, unvalidated: Failed for storage problems, InvalidData
// for text that is not one JSON value.
Result<StoredState, ClockError> read_snapshot(sqlite::Database& db);

// read_state's answer: the row, and InvalidData for a stored document that
// does not validate now.
Result<StateSnapshot, ClockError> read_valid_snapshot(sqlite::Database& db, KnownRow& known);

// A commit (document given) or a clear (none), checked in a fixed order: the
// document, the reset rule, read errors, the revision, the stored document.
// A refusal leaves the row exactly as it was. `known` (the store's own, or
// a fresh one) is consulted for the stored text and told the new one.
Result<StateSnapshot, ClockError> write_snapshot(sqlite::Database& db, const std::string& expected,
                                                 std::optional<Json> document, KnownRow& known);
Result<StateSnapshot, ClockError> write_snapshot(sqlite::Database& db, const std::string& expected,
                                     std::optional<Json> document);

}  // namespace orvane::clock
