/*
 * Draws 16 random bytes, from fill_random or else from /dev/urandom, and turns them into
 * hyphenated hex: as they came for record ids, and with the version-4 and variant bits set for
 * tokens.
 */
#include "logging/record_id.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "support/random.h"

namespace orvane::logging {
namespace {

// The older interface, for a kernel without getrandom(2).
bool read_urandom(std::span<std::uint8_t> out) {
  const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    // A zero read (end of file) or any error other than EINTR ends the loop, and the short count
    // then makes the function return false.
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return got == out.size();
}

bool draw(std::span<std::uint8_t> bytes) { return fill_random(bytes) || read_urandom(bytes); }

}  // namespace

Result<std::string> new_record_id() {
  std::array<std::uint8_t, 16> bytes{};
  if (!draw(bytes)) return fail(LoggingError::Unavailable);
  return hyphenated_hex(bytes);
}

Result<std::string> new_random_token() {
  std::array<std::uint8_t, 16> bytes{};
  if (!draw(bytes)) return fail(LoggingError::Unavailable);
  // Byte 6 keeps its low nibble under a high nibble of 4, and byte 8 keeps its low six bits under
  // top bits 10: 0xff becomes 0x4f and 0xbf.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);  // variant 1
  return hyphenated_hex(bytes);
}

}  // namespace orvane::logging
