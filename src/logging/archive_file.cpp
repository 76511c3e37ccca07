#include "logging/archive_file.h"

#include "logging/log_archive.h"
#include "support/base64.h"
#include "support/bounded_file.h"

namespace orvane::logging {

Result<std::string> archive_file_text(std::span<const std::uint8_t> bytes) {
  if (auto checked = check_log_archive_bytes(bytes); !checked) return Error{checked.error()};
  return encode_base64(bytes);
}

Result<std::string> read_archive_file(const std::string& path) {
  // One byte more than an archive may hold tells a file that is too large.
  auto bytes = read_bounded_file(path, kMaxArchiveBytes + 1);
  if (!bytes) return fail(LoggingError::Failed);  // unopenable or unreadable alike
  return archive_file_text(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
}

}  // namespace orvane::logging
