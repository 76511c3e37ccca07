// The settings document's row as read back from a real clock.sqlite. The
// first byte picks how the revision and the document are stored (text, BLOB
// or no row / NULL), the second the revision's length in bytes; the rest is
// split into the two values. A row is accepted only with a text revision of
// valid UTF-8, returned byte for byte, and a document that is NULL or one
// strict JSON text; storage problems answer "failed", a text that is not
// JSON "invalid-data".

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "clock/clock_store.h"
#include "clock/revision.h"
#include "fuzz_check.h"
#include "scratch_folder.h"
#include "stored_value.h"
#include "support/json.h"
#include "support/json_canonical.h"
#include "support/utf8.h"

namespace {

orvane::sqlite::Database& clock_database() {
  static orvane::sqlite::Database db = [] {
    auto store = orvane::clock::open_clock_store(scratch_folder());
    FUZZ_CHECK(std::holds_alternative<orvane::sqlite::Database>(store));
    auto& opened = std::get<orvane::sqlite::Database>(store);
    // Nothing here needs to survive a crash of the machine.
    FUZZ_CHECK(opened.exec("PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY; PRAGMA locking_mode=EXCLUSIVE;").ok());
    return std::move(opened);
  }();
  return db;
}

void store_row(orvane::sqlite::Database& db, Stored revision_how, std::string_view revision,
               Stored data_how, std::string_view data) {
  FUZZ_CHECK(db.exec("DELETE FROM state").ok());
  if (revision_how == Stored::Null) return;  // NOT NULL: no row at all
  auto write = db.prepare("INSERT INTO state(id, revision, data) VALUES(1, ?1, ?2)");
  FUZZ_CHECK(write.ok());
  FUZZ_CHECK(bind_stored(*write, 1, revision_how, revision) && bind_stored(*write, 2, data_how, data));
  FUZZ_CHECK(write->step() == orvane::sqlite::Step::Done);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const Stored revision_how = stored_as(data[0] & 0x0f);
  const Stored data_how = stored_as(data[0] >> 4);
  const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::string_view revision = rest.substr(0, std::min<std::size_t>(data[1], rest.size()));
  const std::string_view text = rest.substr(revision.size());

  orvane::sqlite::Database& db = clock_database();
  store_row(db, revision_how, revision, data_how, text);
  auto stored = orvane::clock::read_snapshot(db);

  if (revision_how == Stored::Null) {
    FUZZ_CHECK(stored.ok() && stored->revision == orvane::clock::kEmptyRevision && !stored->document);
    return 0;
  }
  const bool revision_ok = revision_how == Stored::Text && orvane::is_valid_utf8(revision);
  const bool data_readable = data_how == Stored::Null || (data_how == Stored::Text && orvane::is_valid_utf8(text));
  if (!revision_ok || !data_readable) {
    FUZZ_CHECK(!stored.ok() && stored.error() == orvane::clock::ClockError::Failed);
    return 0;
  }
  if (data_how == Stored::Null) {
    FUZZ_CHECK(stored.ok() && stored->revision == revision && !stored->document);
    return 0;
  }
  auto document = orvane::parse_json_strict(text);
  if (!document) {
    FUZZ_CHECK(!stored.ok() && stored.error() == orvane::clock::ClockError::InvalidData);
    return 0;
  }
  FUZZ_CHECK(stored.ok() && stored->revision == revision && stored->document == *document);
  // What write_snapshot would store in its place reads back as the same
  // canonical text (members sorted, so compared in that form).
  const std::string canonical = orvane::to_canonical_json_text(*stored->document);
  auto again = orvane::parse_json_strict(canonical);
  FUZZ_CHECK(again.ok() && orvane::to_canonical_json_text(*again) == canonical);
  return 0;
}
