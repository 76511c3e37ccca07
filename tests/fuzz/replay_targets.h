#pragma once
// The fuzz targets the replayer runs, each under the name of its seed folder.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct ReplayTarget {
  std::string_view name;
  int (*entry)(const std::uint8_t* data, std::size_t size);
};

const std::vector<ReplayTarget>& replay_targets();
