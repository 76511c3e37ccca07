#pragma once
// Standard base64 (RFC 4648 alphabet, "=" padding, no line breaks). The
// reader is strict: canonical padding, no spare bits set after the last
// byte, no white space, no URL-safe letters.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

std::size_t base64_encoded_size(std::size_t bytes);
std::string encode_base64(std::span<const std::uint8_t> bytes);

// None when the text is not canonical base64.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);

}  // namespace orvane
