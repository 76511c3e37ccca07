/*
 * Checks that embedded bytes form a structurally whole PNG, and if they do, returns an Icon over
 * those same bytes with the header's width and height. icon_from_png walks the chunks after the
 * signature. It checks each length against the bytes left and each chunk's CRC against the table
 * built at compile time. The header must come first, at least one data chunk must appear, and the
 * end chunk must finish the input exactly. Pixels are never decoded here.
 */
#include "config/png_icon.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace orvane::config {
namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint32_t kMaxSide = 16384;  // far above any icon; keeps width * height sane

constexpr std::array<std::uint32_t, 256> make_crc_table() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr auto kCrcTable = make_crc_table();

std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
  std::uint32_t c = 0xffffffffu;
  for (std::uint8_t b : bytes) c = kCrcTable[(c ^ b) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

std::uint32_t read_be32(std::span<const std::uint8_t> bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
         (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

// The bit depths that PNG allows for each colour type.
bool valid_pixel_format(std::uint8_t depth, std::uint8_t colour_type) {
  switch (colour_type) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2: case 4: case 6: return depth == 8 || depth == 16;
    default: return false;
  }
}

}  // namespace

std::optional<Icon> icon_from_png(std::span<const std::uint8_t> png) {
  if (png.size() < kSignature.size() || !std::equal(kSignature.begin(), kSignature.end(), png.begin())) {
    return std::nullopt;
  }
  std::optional<Icon> icon;
  bool seen_data = false;
  std::size_t at = kSignature.size();
  // Each chunk takes 12 bytes besides its data: 4 for the length, 4 for the type and 4 for the
  // CRC. Running short ends the walk with no end chunk, and the result is none.
  while (png.size() - at >= 12) {
    const std::uint32_t length = read_be32(png.subspan(at, 4));
    // The length is compared with what remains, rather than added to `at`, so a huge length cannot
    // wrap the arithmetic.
    if (length > png.size() - at - 12) return std::nullopt;
    const auto typed = png.subspan(at + 4, 4 + length);  // type and data, what the CRC covers
    if (crc32(typed) != read_be32(png.subspan(at + 8 + length, 4))) return std::nullopt;
    const std::string_view type(reinterpret_cast<const char*>(typed.data()), 4);
    const auto data = typed.subspan(4);
    at += 12 + length;
    if (!icon) {
      if (type != "IHDR" || length != 13) return std::nullopt;
      const std::uint32_t width = read_be32(data), height = read_be32(data.subspan(4));
      // Header bytes 10 and 11 (compression and filter method) must be 0, and byte 12 (interlace)
      // may be 0 or 1.
      const bool standard = data[10] == 0 && data[11] == 0 && data[12] <= 1;
      if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
          !valid_pixel_format(data[8], data[9]) || !standard) {
        return std::nullopt;
      }
      icon = Icon{png, static_cast<int>(width), static_cast<int>(height)};
    } else if (type == "IDAT") {
      seen_data = true;
    } else if (type == "IEND") {
      // The end chunk must close the input exactly, so trailing bytes after it are refused.
      return seen_data && at == png.size() ? icon : std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace orvane::config
