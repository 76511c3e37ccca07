#pragma once
// Random bytes from the kernel (getrandom(2)), and the hyphenated hex form
// that revisions, epochs and record identifiers are written in.

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace orvane {

// Fills `out` completely, or answers false when the kernel refuses.
[[nodiscard]] bool fill_random(std::span<std::uint8_t> out);

// Where salts and nonces come from: fill_random, or a failing stand-in in a
// test of the "unavailable" answer.
using RandomSource = bool (*)(std::span<std::uint8_t> out);

// For values the program cannot do without: a failing kernel source is a
// broken invariant and ends the process.
void fill_random_or_abort(std::span<std::uint8_t> out);

// 32 lower-case hex digits in groups of 8-4-4-4-12 joined by "-".
std::string hyphenated_hex(const std::array<std::uint8_t, 16>& bytes);

}  // namespace orvane
