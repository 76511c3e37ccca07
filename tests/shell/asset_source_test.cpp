#include "shell/gtk/asset_source.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::shell::gtk {
namespace {

std::vector<std::uint8_t> brotli(const std::string& text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT,
                                    text.size(), reinterpret_cast<const std::uint8_t*>(text.data()),
                                    &size, out.data()));
  out.resize(size);
  return out;
}

const std::string kIndex = "<!doctype html><title>Orvane</title>";
const std::string kScript = "export const answer = 42;\n";

class AssetSourceTest : public ::testing::Test {
 protected:
  std::vector<std::uint8_t> index_ = brotli(kIndex);
  std::vector<std::uint8_t> script_ = brotli(kScript);
  std::vector<std::uint8_t> garbage_{0xde, 0xad, 0xbe, 0xef};
  // Sorted by path, as the generated table is.
  std::vector<config::Asset> assets_{
      {"/assets/damaged.js", "text/javascript", garbage_, 10},
      {"/assets/index.js", "text/javascript", script_, kScript.size()},
      {"/assets/short.js", "text/javascript", script_, kScript.size() + 5},
      {"/index.html", "text/html", index_, kIndex.size()},
  };
  config::AssetTable table_{assets_};

  std::string body_of(const char* uri) {
    auto served = serve_asset(table_, uri);
    EXPECT_TRUE(served.ok()) << uri << ": " << (served.ok() ? "" : served.error());
    if (!served) return {};
    return std::string(served->body.begin(), served->body.end());
  }
};

TEST_F(AssetSourceTest, ServesThePageFilesDecompressedWithTheirType) {
  EXPECT_EQ(body_of("clock://localhost/index.html"), kIndex);
  EXPECT_EQ(body_of("clock://localhost/assets/index.js"), kScript);
  EXPECT_EQ(serve_asset(table_, "clock://localhost/assets/index.js")->mime, "text/javascript");
  EXPECT_EQ(serve_asset(table_, "clock://localhost/index.html")->mime, "text/html");
}

TEST_F(AssetSourceTest, TheRootMeansTheIndexAndQueryAndFragmentAreIgnored) {
  EXPECT_EQ(body_of("clock://localhost/"), kIndex);
  EXPECT_EQ(body_of("clock://localhost"), kIndex);
  EXPECT_EQ(body_of("clock://localhost/assets/index.js?v=2#top"), kScript);
}

TEST_F(AssetSourceTest, ServesNothingOutsideTheAppLocalOrigin) {
  using namespace std::string_literals;
  for (const std::string& uri : std::vector<std::string>{
           "clock://localhost:8080/index.html",
           "clock://user@localhost/index.html",
           "clock://user:secret@localhost/index.html",
           "clock://example.org/index.html",
           "clock://localhost.example.org/index.html",
           "clock:///index.html",
           "https://localhost/index.html",
           "not a uri",
           // GUri reads these as our origin; the navigation guard does not.
           "clock://local%68ost/index.html",
           "clock://localhost:/index.html",
           "clock://@localhost/index.html",
           // Read as a C string, these would be "clock://localhost/index.html".
           "clock://localhost/index.html\0x"s,
           "clock://localhost\0.example.org/index.html"s,
       }) {
    EXPECT_FALSE(serve_asset(table_, uri).ok()) << uri;
  }
}

TEST_F(AssetSourceTest, RefusesUnknownPathsAndDamagedFiles) {
  using namespace std::string_literals;
  for (const std::string& uri : {
           "clock://localhost/missing.js"s,
           "clock://localhost/assets/"s,
           "clock://localhost/assets/damaged.js"s,
           "clock://localhost/assets/short.js"s,  // decodes to fewer bytes than stored
           // An address is read whole: a NUL byte does not end it early.
           "clock://localhost/index.html\0"s,
           "clock://localhost/assets/index.js\0.html"s,
           "clock://localhost/\0https://example.org/"s,
       }) {
    EXPECT_FALSE(serve_asset(table_, uri).ok()) << uri;
  }
}

}  // namespace
}  // namespace orvane::shell::gtk
