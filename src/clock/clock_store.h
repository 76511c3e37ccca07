#pragma once
// The settings document's row in clock.sqlite and the revision protocol that
// guards it: every change names the revision its writer last saw, and any
// other revision is refused with "conflict".

#include <optional>
#include <string>
#include <variant>

#include "support/json.h"
#include "support/result.h"
#include "support/sqlite.h"

namespace orvane::clock {

// The open clock.sqlite, or the error text its opening produced
// ("unavailable", "failed" or "invalid-data"), which the state commands then
// answer.
using ClockStore = std::variant<sqlite::Database, std::string>;

// Opens and, on first use, initialises clock.sqlite in `data_dir` (an error
// there is the data folder's own failure).
ClockStore open_clock_store(const Result<std::string>& data_dir);

struct StateSnapshot {
  std::string revision;
  Json data;  // the document, or null

  // {"revision":…,"data":…}, in this order.
  Json to_json() const;
};

struct StoredState {
  std::string revision;
  std::optional<Json> document;
};

// The row as stored, unvalidated: "failed" for storage problems,
// "invalid-data" for text that is not one JSON value.
Result<StoredState> read_snapshot(sqlite::Database& db);

// A commit (document given) or a clear (none), checked in a fixed order: the
// document, the reset rule, read errors, the revision, the stored document.
// A refusal leaves the row exactly as it was.
Result<StateSnapshot> write_snapshot(sqlite::Database& db, const std::string& expected,
                                     std::optional<Json> document);

}  // namespace orvane::clock
