// The default window icon, the shipped icon files and the release-signing
// public key setting.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/app_config.h"
#include "config/png_icon.h"

namespace orvane::config {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Reads the whole file as bytes. A file that cannot be opened yields an empty vector.
Bytes read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Icons are looked up under the icons folder of ORVANE_SOURCE_DIR.
fs::path icon_file(std::string_view name) { return fs::path(ORVANE_SOURCE_DIR) / "icons" / name; }

// Reads a big-endian 32-bit value, the way PNG stores lengths. Bytes 00 00 00 0D give 13.
std::uint32_t be32(const Bytes& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
         b[at + 3];
}

void put_be32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// Inflates the image data of an 8-bit RGBA PNG without interlacing and
// checks that every row is there with a known filter type.
void expect_whole_rgba_image(const Bytes& png, int width, int height) {
  // IHDR data starts after the 8-byte signature and the 8-byte chunk header. Bit depth is its
  // ninth byte and colour type its tenth.
  ASSERT_EQ(png[8 + 8 + 8], 8) << "bit depth";
  ASSERT_EQ(png[8 + 8 + 9], 6) << "colour type RGBA";
  Bytes compressed;
  // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, hence the step of 12
  // + length. All IDAT chunks are joined into one zlib stream.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = be32(png, at);
    if (std::string(png.begin() + at + 4, png.begin() + at + 8) == "IDAT") {
      compressed.insert(compressed.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
    }
    at += 12 + length;
  }
  // Each row is one filter byte followed by 4 bytes per pixel. For a width of 256 that is 1025
  // bytes.
  const std::size_t stride = 1 + 4 * static_cast<std::size_t>(width);
  // One spare byte lets an overlong stream show up as a size mismatch instead of exactly filling
  // the buffer.
  Bytes raw(stride * height + 1);
  uLongf raw_size = raw.size();
  ASSERT_EQ(uncompress(raw.data(), &raw_size, compressed.data(), compressed.size()), Z_OK);
  ASSERT_EQ(raw_size, stride * height);
  // PNG filter types run from 0 to 4, so any larger leading byte marks a broken row.
  for (int row = 0; row < height; ++row) EXPECT_LE(raw[row * stride], 4) << "row " << row;
}

TEST(DefaultIcon, IsTheShippedLargeIcon) {
  const AppConfig config = build_app_config(embedded_assets());
  ASSERT_TRUE(config.default_icon.has_value());
  EXPECT_EQ(config.default_icon->width, 256);
  EXPECT_EQ(config.default_icon->height, 256);
  const Bytes png(config.default_icon->png.begin(), config.default_icon->png.end());
  // The default icon must be byte-for-byte the shipped 256-pixel file.
  EXPECT_EQ(png, read_file(icon_file("256x256.png")));
  expect_whole_rgba_image(png, 256, 256);
}

TEST(IconFiles, EverySizeIsThere) {
  const std::vector<std::pair<std::string, int>> files = {
      {"16x16.png", 16},   {"24x24.png", 24},     {"32x32.png", 32},         {"48x48.png", 48},
      {"64x64.png", 64},   {"128x128.png", 128},  {"256x256.png", 256},      {"128x128@2x.png", 256},
  };
  for (const auto& [name, size] : files) {
    const Bytes png = read_file(icon_file(name));
    auto icon = icon_from_png(png);
    ASSERT_TRUE(icon) << name;
    EXPECT_EQ(icon->width, size) << name;
    EXPECT_EQ(icon->height, size) << name;
    expect_whole_rgba_image(png, size, size);
  }
}

TEST(IconFiles, IcoHoldsTheWindowsSizes) {
  const Bytes ico = read_file(icon_file("icon.ico"));
  ASSERT_GE(ico.size(), 6u);
  // ICO header fields are little-endian. Bytes 2-3 hold type 1 for icons, and bytes 4-5 hold the
  // image count.
  EXPECT_EQ(ico[2] | ico[3] << 8, 1) << "icon type";
  const int count = ico[4] | ico[5] << 8;
  std::vector<int> sizes;
  for (int i = 0; i < count; ++i) {
    // Directory entries are 16 bytes each after the 6-byte header. A width byte of 0 stands for
    // 256.
    const std::size_t entry = 6 + 16 * i;
    ASSERT_LE(entry + 16, ico.size());
    sizes.push_back(ico[entry] == 0 ? 256 : ico[entry]);
    const std::uint32_t bytes = ico[entry + 8] | ico[entry + 9] << 8 | ico[entry + 10] << 16 | ico[entry + 11] << 24;
    const std::uint32_t offset =
        ico[entry + 12] | ico[entry + 13] << 8 | ico[entry + 14] << 16 | ico[entry + 15] << 24;
    // Each image's byte count from its offset must lie within the file. The 64-bit sum keeps the
    // addition from wrapping.
    EXPECT_LE(std::uint64_t{offset} + bytes, ico.size());
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 256}));
}

class BrokenPng : public ::testing::Test {
 protected:
  // A known-good 16-pixel PNG that each case below copies and then edits.
  Bytes good = read_file(icon_file("16x16.png"));

  // Recomputes the CRC of the chunk at `at` after a deliberate edit.
  void fix_crc(Bytes& png, std::size_t at) {
    const std::uint32_t length = be32(png, at);
    // The CRC covers the type and the data, 4 + length bytes starting at at + 4. It is stored
    // right after the data.
    put_be32(png, at + 8 + length, static_cast<std::uint32_t>(crc32(0, png.data() + at + 4, 4 + length)));
  }
};

TEST_F(BrokenPng, GivesNoIcon) {
  ASSERT_TRUE(icon_from_png(good));
  EXPECT_FALSE(icon_from_png({}));
  EXPECT_FALSE(icon_from_png(Bytes(good.begin(), good.begin() + 8)));
  EXPECT_FALSE(icon_from_png(Bytes(good.begin(), good.end() - 1))) << "truncated";
  Bytes trailing = good;
  trailing.push_back(0);
  EXPECT_FALSE(icon_from_png(trailing));
  Bytes bad_crc = good;
  bad_crc[8 + 8 + 1] ^= 1;  // a width byte, CRC left as it was
  EXPECT_FALSE(icon_from_png(bad_crc));
  Bytes zero_width = good;
  // Offset 16 is the IHDR width field. The CRC is recomputed, so only the zero width can cause the
  // refusal.
  put_be32(zero_width, 16, 0);
  fix_crc(zero_width, 8);
  EXPECT_FALSE(icon_from_png(zero_width));
  Bytes bad_format = good;
  bad_format[8 + 8 + 8] = 7;  // no such bit depth
  fix_crc(bad_format, 8);
  EXPECT_FALSE(icon_from_png(bad_format));
  // The first chunk is IHDR, 12 + 13 = 25 bytes, so the chunk right after it is taken to be the
  // image data.
  const std::size_t idat = 8 + 25;
  Bytes renamed = good;
  renamed[idat + 4] = 'i';  // the image data becomes an ancillary chunk
  fix_crc(renamed, idat);
  EXPECT_FALSE(icon_from_png(renamed)) << "no image data";
  Bytes not_png = good;
  // Altering the signature's second byte must be enough for the file to be refused.
  not_png[1] = 'Q';
  EXPECT_FALSE(icon_from_png(not_png));
}

// Decodes standard base64 and stops at the first '='. A character outside the alphabet gives a
// marker string instead. Four characters carry 24 bits and so give three bytes.
std::string base64_decode(std::string_view text) {
  constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    const std::size_t value = kAlphabet.find(c);
    if (value == std::string_view::npos) return "<not base64>";
    bits = bits << 6 | static_cast<std::uint32_t>(value);
    // Whenever 8 or more bits are pending, the top 8 are emitted. Older bits stay in `bits` but
    // the shift and mask never read them again.
    if ((count += 6) >= 8) out += static_cast<char>(bits >> (count -= 8) & 0xff);
  }
  return out;
}

// The setting is the base64 of a minisign public-key file: a comment naming
// the key id, then the base64 of "Ed", the 8-byte id and the 32-byte key.
TEST(ReleaseSigningKey, IsAMinisignPublicKeyFile) {
  const std::string setting = ORVANE_UPDATE_PUBKEY;
  // 152 base64 characters encode the 114 bytes of the key file.
  EXPECT_EQ(setting.size(), 152u);
  const std::string file = base64_decode(setting);
  const std::string prefix = "untrusted comment: minisign public key ";
  ASSERT_TRUE(file.starts_with(prefix)) << file;
  const std::size_t newline = file.find('\n');
  ASSERT_NE(newline, std::string::npos);
  const std::string key_id = file.substr(prefix.size(), newline - prefix.size());
  ASSERT_EQ(key_id.size(), 16u);
  ASSERT_TRUE(file.ends_with("\n"));
  // Drops the final newline before decoding the key line.
  const std::string key = base64_decode(file.substr(newline + 1, file.size() - newline - 2));
  // 2 bytes of algorithm, 8 of key id and 32 of key make 42.
  ASSERT_EQ(key.size(), 42u);
  EXPECT_EQ(key.substr(0, 2), "Ed");
  std::string id_hex;  // the comment shows the id as a little-endian number
  // Bytes 2 to 9 are the id. Printing them from last to first as upper-case hex gives the 16
  // characters the comment line shows.
  for (int i = 9; i >= 2; --i) {
    char byte[3];
    std::snprintf(byte, sizeof byte, "%02X", static_cast<unsigned char>(key[i]));
    id_hex += byte;
  }
  EXPECT_EQ(id_hex, key_id);
}

}  // namespace
}  // namespace orvane::config
