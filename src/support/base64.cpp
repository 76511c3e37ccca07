#include "support/base64.h"

#include <sodium.h>

#include <algorithm>

namespace orvane {

std::size_t base64_encoded_size(std::size_t bytes) { return (bytes + 2) / 3 * 4; }

std::string encode_base64(std::span<const std::uint8_t> bytes) {
  // libsodium writes a terminating NUL, which the string's own buffer holds.
  std::string text(base64_encoded_size(bytes.size()), '\0');
  if (bytes.empty()) return text;  // libsodium takes no null pointers
  sodium_bin2base64(text.data(), text.size() + 1, bytes.data(), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  return text;
}

namespace {

bool is_alphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/' || c == '=';
}

}  // namespace

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  // libsodium 1.0.18 decodes bytes above 0x7F as if they were letters, so
  // the alphabet is checked here first; it still checks padding and bits.
  if (!std::all_of(text.begin(), text.end(), is_alphabet)) return std::nullopt;
  if (text.empty()) return std::vector<std::uint8_t>();  // libsodium takes no null pointers
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3);
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                        &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

}  // namespace orvane
