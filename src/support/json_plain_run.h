#pragma once
// The bytes of a JSON string that both the reader and the writers take as
// they are: printable ASCII but the quotation mark and the backslash. A log
// is mostly such runs, so they are skipped eight bytes at a time; every
// other byte (an escape, a control character, the start of a UTF-8
// sequence) is left to the caller's own byte-by-byte rules.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace orvane {

inline constexpr bool is_plain_json_byte(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

// Whether any of the eight bytes of `word` is not plain. Each test is exact
// for "some byte is", which is all that is asked.
inline bool has_unplain_byte(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  const auto has_zero = [](std::uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; };
  const bool below_space = ((word - kOnes * 0x20) & ~word & kHighs) != 0;
  return below_space || (word & kHighs) != 0 || has_zero(word ^ (kOnes * '"')) || has_zero(word ^ (kOnes * '\\'));
}

// How many bytes from `at` on, up to `end`, are plain.
inline std::size_t plain_json_run(const char* at, const char* end) {
  const char* p = at;
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if (has_unplain_byte(word)) break;
    p += 8;
  }
  while (p != end && is_plain_json_byte(static_cast<unsigned char>(*p))) ++p;
  return static_cast<std::size_t>(p - at);
}

}  // namespace orvane
