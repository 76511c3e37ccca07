/*
 * Builds a fresh store revision as a random version-4 UUID: sixteen random bytes, version and
 * variant bits forced, then hyphenated hex.
 */
#include "clock/revision.h"

#include <array>
#include <cstdint>

#include "support/random.h"

namespace orvane::clock {

std::string new_state_revision() {
  std::array<std::uint8_t, 16> bytes{};
  fill_random_or_abort(bytes);
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);  // variant 1
  return hyphenated_hex(bytes);
}

}  // namespace orvane::clock
