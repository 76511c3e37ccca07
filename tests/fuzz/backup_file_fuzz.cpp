// A settings backup file's bytes as read_backup reads them: a text passes
// unchanged only within the limit and as UTF-8; past the limit the refusal
// is "too large" whatever the bytes, and otherwise "invalid data".

#include <cstddef>
#include <cstdint>
#include <string>

#include "clock/backup.h"
#include "fuzz_check.h"
#include "support/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using orvane::clock::ClockError;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  auto text = orvane::clock::backup_file_text(bytes);
  if (size > orvane::clock::kMaxBackupBytes) {
    FUZZ_CHECK(!text && text.error() == ClockError::TooLarge);
  } else if (!orvane::is_valid_utf8(bytes)) {
    FUZZ_CHECK(!text && text.error() == ClockError::InvalidData);
  } else {
    FUZZ_CHECK(text && *text == bytes);
  }
  return 0;
}
