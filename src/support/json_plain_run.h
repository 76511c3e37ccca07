#pragma once
// The bytes of a JSON string that both the reader and the writers take as
// they are: printable ASCII but the quotation mark and the backslash. A log
// is mostly such runs, so they are skipped eight bytes at a time; every
// other byte (an escape, a control character, the start of a UTF-8
// sequence) is left to the caller's own byte-by-byte rules.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace orvane {

inline constexpr bool is_plain_json_byte(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

inline constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
inline constexpr std::uint64_t kEveryHighBit = 0x8080808080808080u;

// The bytes of `word` equal to `byte`, each marked by its high bit. A mark
// can be false only above a true one (a borrow runs upward), so the lowest
// mark is always the first such byte.
inline std::uint64_t bytes_equal_to(std::uint64_t word, char byte) {
  const std::uint64_t v = word ^ (kEveryByte * static_cast<unsigned char>(byte));
  return (v - kEveryByte) & ~v & kEveryHighBit;
}

// The bytes of `word` that are not plain, marked as above: the lowest mark
// is the first byte that is not plain.
inline std::uint64_t unplain_bytes(std::uint64_t word) {
  const std::uint64_t below_space = (word - kEveryByte * 0x20) & ~word & kEveryHighBit;
  return below_space | (word & kEveryHighBit) | bytes_equal_to(word, '"') | bytes_equal_to(word, '\\');
}

// How many bytes from `at` on, up to `end`, are plain.
inline std::size_t plain_json_run(const char* at, const char* end) {
  static_assert(std::endian::native == std::endian::little, "the first byte of a word is its lowest");
  const char* p = at;
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if (const std::uint64_t marks = unplain_bytes(word); marks != 0) {
      return static_cast<std::size_t>(p - at) + static_cast<std::size_t>(std::countr_zero(marks) / 8);
    }
    p += 8;
  }
  while (p != end && is_plain_json_byte(static_cast<unsigned char>(*p))) ++p;
  return static_cast<std::size_t>(p - at);
}

}  // namespace orvane
