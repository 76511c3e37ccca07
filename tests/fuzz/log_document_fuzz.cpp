// Log document: whatever passes the checks passes them again after the
// canonical writing and reading back, as schema 3 or as schema 2, and the
// checks never change the document.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "logging/log_document.h"
#include "support/json.h"
#include "support/json_canonical.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto document = orvane::parse_json_strict(text);
  if (!document) return 0;
  constexpr std::uint64_t kNow = 1'717'149'600'000;
  const std::string before = orvane::to_canonical_json_text(*document);
  for (unsigned version : {2u, 3u}) {
    if (!orvane::logging::validate_log_document(*document, kNow, version)) continue;
    auto again = orvane::parse_json_strict(before);
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(orvane::logging::validate_log_document(*again, kNow, version));
    FUZZ_CHECK(!orvane::logging::validate_log_document(*document, kNow, 5 - version));
  }
  FUZZ_CHECK(orvane::to_canonical_json_text(*document) == before);
  return 0;
}
