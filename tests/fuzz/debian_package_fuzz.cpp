// Downloaded package bytes: only an ar archive whose first member is
// "debian-binary" counts as a Debian package.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "updates/package_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!orvane::desktop_updates::is_debian_package(bytes)) return 0;
  FUZZ_CHECK(bytes.size() >= 68 && bytes.starts_with("!<arch>\ndebian-binary"));
  FUZZ_CHECK(bytes.substr(66, 2) == "`\n");
  return 0;
}
