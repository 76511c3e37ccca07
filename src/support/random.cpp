/*
 * Fills buffers from the kernel's getrandom, retrying short reads and interrupted calls until the
 * span is full, and writes 16 bytes as lower-case hex in hyphenated groups.
 */
#include "support/random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

namespace orvane {

bool fill_random(std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t got = ::getrandom(out.data() + done, out.size() - done, 0);
    if (got < 0) {
      // An interrupted call is retried; any other error gives false.
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(got);
  }
  return true;
}

void fill_random_or_abort(std::span<std::uint8_t> out) {
  if (!fill_random(out)) std::abort();
}

std::string hyphenated_hex(const std::array<std::uint8_t, 16>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 digits, 36 characters in all.
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 0x0f]);
  }
  return text;
}

}  // namespace orvane
