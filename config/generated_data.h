#pragma once
// Files that the build embeds as bytes (see config/CMakeLists.txt).

#include <cstdint>
#include <span>

namespace orvane::config::generated {

// icons/256x256.png.
std::span<const std::uint8_t> default_icon_png();

// The configuration document, made from config/orvane.conf.json.in.
std::span<const std::uint8_t> configuration_document();

// web/src/research/research-catalog.json, byte for byte.
std::span<const std::uint8_t> research_catalog_json();

}  // namespace orvane::config::generated
