// The settings backup check on arbitrary text.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "clock/backup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)orvane::clock::validate_backup(text, 1'700'000'000'000);
  return 0;
}
