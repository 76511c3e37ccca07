/*
 * Validates, decodes and measures UTF-8. utf8_sequence_length is the single check of one sequence.
 * is_valid_utf8 skips ASCII runs and otherwise applies that check. next_code_point validates each
 * sequence before decoding it.
 */
#include "support/utf8.h"

#include <cstdint>
#include <cstring>

namespace orvane {

std::size_t utf8_sequence_length(const unsigned char* at, const unsigned char* end) {
  const std::uint8_t lead = *at;
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  // A lead byte near the end of the text, with too few bytes left after it, counts as a truncated
  // sequence.
  if (static_cast<std::size_t>(end - at) < length) return 0;
  // Only the second byte's range depends on the lead. For example, E0 80 would start an overlong
  // form and ED A0 a surrogate, and both fall outside the narrowed range.
  if (at[1] < low || at[1] > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((at[i] & 0xC0) != 0x80) return 0;
  }
  return length;
}

bool is_valid_utf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    // Runs of ASCII, the common case, eight bytes at a time.
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      // The mask tests the high bit of all eight bytes at once. The memcpy allows an unaligned
      // read.
      if ((word & 0x8080808080808080u) != 0) break;
      p += 8;
    }
    if (p == end) break;
    const std::size_t length = utf8_sequence_length(p, end);
    if (length == 0) return false;
    p += length;
  }
  return true;
}

std::optional<char32_t> next_code_point(std::string_view bytes, std::size_t& at) {
  if (at >= bytes.size()) return std::nullopt;
  const auto lead = static_cast<std::uint8_t>(bytes[at]);
  // The length is guessed from the lead byte alone. A bad lead such as 0x80 is then rejected by
  // validating the slice.
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (bytes.size() - at < length || !is_valid_utf8(bytes.substr(at, length))) return std::nullopt;
  // The lead keeps 7 - length payload bits. For é (C3 A9): 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 =
  // 0xE9.
  char32_t point = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    point = (point << 6) | (static_cast<std::uint8_t>(bytes[at + i]) & 0x3F);
  }
  at += length;
  return point;
}

std::size_t utf16_length(std::string_view bytes) {
  std::size_t units = 0;
  for (const char byte : bytes) {
    const auto value = static_cast<std::uint8_t>(byte);
    // Each lead byte starts a character; a four-byte one needs a surrogate pair.
    if ((value & 0xC0) != 0x80) ++units;
    // Input is assumed well-formed, so every byte from F0 upward is a four-byte lead.
    if (value >= 0xF0) ++units;
  }
  return units;
}

}  // namespace orvane
