// The generator over a small page with the awkward cases a real build may
// bring: nested folders, an empty file, an upper-case extension, a type it
// does not know and bytes that are not text.

#include <gtest/gtest.h>

#include "asset_directory_check.h"

namespace orvane::config {
namespace {

TEST(EmbedAssets, FixturePageRoundTrips) {
  testing::expect_table_matches_directory(embedded_assets(), ORVANE_FIXTURE_PAGE_DIR);
}

TEST(EmbedAssets, FindsEveryPathByExactBytes) {
  const AssetTable& table = embedded_assets();
  ASSERT_NE(table.find("/assets/Style.CSS"), nullptr);
  EXPECT_EQ(table.find("/assets/style.css"), nullptr);
  const Asset* empty = table.find("/assets/empty.json");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->size, 0u);
  EXPECT_EQ(table.find("/assets/nested/blob.bin")->mime, "application/octet-stream");
}

}  // namespace
}  // namespace orvane::config
