// An archive file's bytes as logging_read_backup reads them: what passes is
// within the size limits, has a known header, and its text decodes back to
// the same bytes through the request's archive reader.

#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_check.h"
#include "logging/archive_file.h"
#include "logging/log_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  auto text = orvane::logging::archive_file_text(bytes);
  if (!text) {
    using orvane::logging::LoggingError;
    FUZZ_CHECK(text.error() == LoggingError::InvalidData || text.error() == LoggingError::ProtectedVersion);
    return 0;
  }
  FUZZ_CHECK(size >= orvane::logging::kMinArchiveBytes && size <= orvane::logging::kMaxArchiveBytes);
  auto back = orvane::logging::read_log_archive(*text);
  FUZZ_CHECK(back.ok());
  FUZZ_CHECK(back->size() == size && std::equal(back->begin(), back->end(), data));
  return 0;
}
