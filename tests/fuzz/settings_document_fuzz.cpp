// The settings document check: bounded, never throws, and a document that
// passes still passes once stored in canonical form and read back.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "clock/validate_state.h"
#include "fuzz_check.h"
#include "support/json.h"
#include "support/json_canonical.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto document = orvane::parse_json_strict(text);
  if (!document) return 0;
  constexpr std::uint64_t kNow = 1'700'000'000'000;
  if (!orvane::clock::validate_state(*document, kNow)) return 0;
  auto stored = orvane::parse_json_strict(orvane::to_canonical_json_text(*document));
  FUZZ_CHECK(stored.ok());
  FUZZ_CHECK(orvane::clock::validate_state(*stored, kNow));
  return 0;
}
