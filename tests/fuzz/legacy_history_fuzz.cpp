// The legacy history conversion up to sealing: what it accepts is a settings
// backup with history whose sessions became a valid schema-3 log document
// unchanged.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "clock/backup.h"
#include "fuzz_check.h"
#include "logging/legacy_history.h"
#include "logging/log_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::uint64_t kNow = 1'717'286'400'000;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto document = orvane::logging::legacy_history_document(text, kNow);
  if (!document) {
    using orvane::logging::LoggingError;
    FUZZ_CHECK(document.error() == LoggingError::InvalidData);
    return 0;
  }
  FUZZ_CHECK(orvane::clock::validate_backup(text, kNow));
  FUZZ_CHECK(orvane::logging::validate_log_document(*document, kNow, 3));
  auto backup = orvane::parse_json_strict(text);
  FUZZ_CHECK(backup.ok() && (*backup)["kind"] == "settings-and-history");
  FUZZ_CHECK((*document)["dailySessions"] == (*backup)["sessions"]);
  return 0;
}
