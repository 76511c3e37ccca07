/*
 * Walks every regular file under a root directory and checks that the asset table holds a matching
 * entry for it. A matching entry has the same path, a MIME type chosen from the file's extension,
 * the file's length, and Brotli bytes that inflate back to the file's contents. Each table path is
 * the file's path relative to the root, with forward slashes and a leading slash. After the walk
 * it checks that the counts agree, that the table is sorted by path, and that a set of near-miss
 * lookups find nothing.
 */
#include "asset_directory_check.h"

#include <brotli/decode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace orvane::config::testing {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string decompress(const Asset& asset) {
  // The buffer is sized to the recorded length, so a payload that inflates to more than asset.size
  // does not report success. `written` goes in as the capacity and comes out as the length
  // actually produced.
  std::string out(asset.size, '\0');
  std::size_t written = out.size();
  auto* data = reinterpret_cast<std::uint8_t*>(out.data());
  if (BrotliDecoderDecompress(asset.compressed.size(), asset.compressed.data(), &written, data) !=
      BROTLI_DECODER_RESULT_SUCCESS) {
    // A marker string is returned in place of content, so the caller's comparison fails and its
    // message names the file.
    return "<not brotli>";
  }
  out.resize(written);
  return out;
}

std::string expected_mime(const fs::path& file) {
  static const std::map<std::string, std::string> by_extension = {
      {".html", "text/html"},      {".js", "text/javascript"},   {".css", "text/css"},
      {".svg", "image/svg+xml"},   {".json", "application/json"}, {".png", "image/png"},
      {".ico", "image/x-icon"},    {".woff2", "font/woff2"},     {".wav", "audio/wav"},
      {".ogg", "audio/ogg"},       {".mp3", "audio/mpeg"},
  };
  // Lower-casing lets "Style.CSS" map to text/css. A missing or unknown extension falls back to
  // application/octet-stream.
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto it = by_extension.find(extension);
  return it == by_extension.end() ? "application/octet-stream" : it->second;
}

}  // namespace

void expect_table_matches_directory(const AssetTable& table, const fs::path& root) {
  ASSERT_TRUE(fs::is_directory(root)) << root;
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    // For root/assets/app.js this yields "/assets/app.js". generic_string keeps forward slashes
    // whatever the platform separator is.
    const std::string path = "/" + fs::relative(entry.path(), root).generic_string();
    files.push_back(path);
    const Asset* asset = table.find(path);
    // ASSERT returns from this function, so a missing asset ends the walk before the null pointer
    // is dereferenced.
    ASSERT_NE(asset, nullptr) << path;
    EXPECT_EQ(asset->path, path);
    EXPECT_EQ(asset->mime, expected_mime(entry.path())) << path;
    const std::string raw = read_file(entry.path());
    EXPECT_EQ(asset->size, raw.size()) << path;
    EXPECT_TRUE(decompress(*asset) == raw) << path << " does not decompress to the file";
  }
  // Every file was found above, so an equal count leaves no room for extra table entries.
  EXPECT_EQ(table.assets.size(), files.size());
  EXPECT_TRUE(std::is_sorted(table.assets.begin(), table.assets.end(),
                             [](const Asset& a, const Asset& b) { return a.path < b.path; }));
  // These are near misses: the bare root, an empty key, a relative path, the wrong case, a
  // folder-like prefix and a trailing slash. All must miss, so find matches exact bytes only.
  for (const char* missing : {"/", "", "/missing.js", "index.html", "/INDEX.HTML", "/assets", "/index.html/"}) {
    EXPECT_EQ(table.find(missing), nullptr) << missing;
  }
}

}  // namespace orvane::config::testing
