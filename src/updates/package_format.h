#pragma once
// The Linux package is a Debian archive: an ar archive whose first member
// is "debian-binary".

#include <string_view>

namespace orvane::desktop_updates {

bool is_debian_package(std::string_view bytes);

}  // namespace orvane::desktop_updates
