// Options: whatever the strict reader accepts writes out in the fixed form
// and reads back as the same three values.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "clock/options.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto options = orvane::clock::parse_options_text(text);
  if (!options) return 0;
  auto again = orvane::clock::parse_options_text(orvane::clock::serialize_options(*options));
  FUZZ_CHECK(again.ok());
  FUZZ_CHECK(*again == *options);
  return 0;
}
