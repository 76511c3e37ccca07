#include "updates/package_format.h"

namespace orvane::desktop_updates {

bool is_debian_package(std::string_view bytes) {
  constexpr std::string_view kMagic = "!<arch>\n";
  constexpr std::size_t kHeaderBytes = 60;  // name 16, dates and modes 32, size 10, "`\n"
  if (bytes.size() < kMagic.size() + kHeaderBytes || !bytes.starts_with(kMagic)) return false;
  const std::string_view header = bytes.substr(kMagic.size(), kHeaderBytes);
  std::string_view name = header.substr(0, 16);
  if (!name.starts_with("debian-binary")) return false;
  name.remove_prefix(13);
  if (name.starts_with("/")) name.remove_prefix(1);  // the GNU form ends names with "/"
  return name.find_first_not_of(' ') == std::string_view::npos && header.substr(58, 2) == "`\n";
}

}  // namespace orvane::desktop_updates
