#pragma once
// Compares an embedded asset table with the directory it was generated from.

#include <filesystem>

#include "config/app_config.h"

namespace orvane::config::testing {

// The table holds exactly the files under `root`, sorted by path; each one
// decompresses to the file's bytes, records their length and carries the
// MIME type of its extension; paths that are not files are not found.
void expect_table_matches_directory(const AssetTable& table, const std::filesystem::path& root);

}  // namespace orvane::config::testing
