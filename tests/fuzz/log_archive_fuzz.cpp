// Archive decoder: a text it accepts is canonical base64 of a binary form
// within the size limits, with a known header; opening any such form under
// some key answers one of the archive's codes and never crashes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "logging/log_archive.h"
#include "support/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto archive = orvane::logging::read_log_archive(text);
  if (!archive) {
    using orvane::logging::LoggingError;
    FUZZ_CHECK(archive.error() == LoggingError::InvalidData || archive.error() == LoggingError::ProtectedVersion);
    return 0;
  }
  FUZZ_CHECK(archive->size() >= orvane::logging::kMinArchiveBytes);
  FUZZ_CHECK(archive->size() <= orvane::logging::kMaxArchiveBytes);
  FUZZ_CHECK(orvane::encode_base64(*archive) == text);
  orvane::logging::LogKey key;
  std::fill(key.data(), key.data() + key.size(), 0x42);
  auto opened = orvane::logging::open_log_archive_with_key(*archive, key, 1'717'149'600'000);
  FUZZ_CHECK(!opened.ok() || opened->is_object());
  return 0;
}
