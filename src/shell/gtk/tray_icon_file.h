#pragma once
// The tray item carries an icon name and a folder, not pixels, so the
// embedded icon is put in a folder of the user's runtime directory
// (memory-backed, private, gone at log-out). The runtime directory may be a
// shared one, so nothing planted at these names is followed: the folder must
// be a real folder of this user with mode 0700, and the file is written
// inside it through the folder's descriptor.

#include <cstdint>
#include <span>
#include <string>

#include "support/result.h"

namespace orvane::shell::gtk {

// Writes `png` as "<identifier>.png" in "<runtime_dir>/<identifier>-tray",
// creating the folder when missing, and returns the folder's path.
Result<std::string> write_tray_icon(const std::string& runtime_dir, const std::string& identifier,
                                    std::span<const std::uint8_t> png);

}  // namespace orvane::shell::gtk
