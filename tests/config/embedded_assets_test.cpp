/*
 * Checks the assets compiled into the program against the built web page's directory. Also checks
 * that the configuration built from that table refers to the same asset storage.
 */
#include <gtest/gtest.h>

#include "asset_directory_check.h"

namespace orvane::config {
namespace {

TEST(EmbeddedAssets, EveryFileOfTheBuiltPageRoundTrips) {
  testing::expect_table_matches_directory(embedded_assets(), ORVANE_WEB_DIST_DIR);
}

TEST(EmbeddedAssets, HoldTheEntryPageAndTheConfigurationCarriesThem) {
  const AssetTable& table = embedded_assets();
  const Asset* index = table.find("/index.html");
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->mime, "text/html");
  const AppConfig config = build_app_config(table);
  // Equal data pointers show that build_app_config refers to the table's storage rather than
  // holding a copy of its own.
  EXPECT_EQ(config.assets.assets.data(), table.assets.data());
  EXPECT_EQ(config.assets.assets.size(), table.assets.size());
}

}  // namespace
}  // namespace orvane::config
