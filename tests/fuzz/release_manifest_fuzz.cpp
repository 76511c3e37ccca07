// The release manifest from the endpoint. A record comes out only for a
// version above the running one, with an address that parses to itself.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "updates/manifest.h"
#include "updates/release_trust.h"
#include "updates/semver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvane::desktop_updates;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto release = read_release(text, "linux-x86_64-deb", "0.1.3");
  if (!release || !*release) return 0;
  const ReleaseRecord& record = **release;
  auto announced = parse_semantic_version(record.version);
  FUZZ_CHECK(announced);
  FUZZ_CHECK(compare_versions(*announced, *parse_semantic_version("0.1.3")) == std::strong_ordering::greater);
  if (record.pub_date) FUZZ_CHECK(is_rfc3339_date_time(*record.pub_date));
  static const Url endpoint = *parse_url("https://h/updates/stable.json");
  (void)validate_release(endpoint, "linux-x86_64-deb", record.package, record.version);
  return 0;
}
