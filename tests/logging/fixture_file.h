/*
 * Reads the known-answers JSON once and provides the hex conversions used to compare bytes with
 * it.
 */
#pragma once
// The known answers that tests/logging/known_answers.py computed without the
// program's code.

#include <fstream>
#include <iterator>
#include <string>

#include "support/json.h"

namespace orvane::logging::testing {

inline const Json& known_answers() {
  static const Json answers = [] {
    std::ifstream in(std::string(ORVANE_LOGGING_FIXTURES) + "/known_answers.json", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto parsed = parse_json_strict(text);
    // A missing or unparsable file yields a null Json instead of failing here.
    return parsed ? *parsed : Json();
  }();
  return answers;
}

inline std::vector<std::uint8_t> from_hex(const std::string& hex) {
  std::vector<std::uint8_t> out;
  // Digits are read in pairs; a trailing odd digit is dropped, and a non-hex pair makes std::stoi
  // throw.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

inline std::string to_hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (auto b : bytes) {
    // High nibble first, in lowercase.
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

}  // namespace orvane::logging::testing
