#pragma once
// The default window icon is a PNG carried in the program. It is checked
// once at start-up: when the bytes are empty or not a whole PNG image the
// program has no default icon, and the set-up hook then stops start-up with
// "missing icon".

#include <cstdint>
#include <optional>
#include <span>

#include "config/app_config.h"

namespace orvane::config {

// The icon with its size from the image header, or none unless `png` is a
// structurally whole PNG: signature, IHDR first with a valid size and pixel
// format, at least one IDAT, IEND last, and every chunk's CRC correct. The
// pixels are decoded by whoever draws the icon.
std::optional<Icon> icon_from_png(std::span<const std::uint8_t> png);

}  // namespace orvane::config
