// Package and endpoint addresses. A parsed http(s) address, written back as
// it is requested, parses to itself: what the trust check saw is what the
// client asks for. Its path is absolute and free of dot segments.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "updates/release_trust.h"
#include "updates/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvane::desktop_updates;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto url = parse_url(text);
  if (!url) return 0;
  static const Url endpoint = *parse_url("https://h/updates/stable.json");
  (void)validate_release(endpoint, "linux-x86_64-deb", *url, "2.0.1");
  if (url->scheme != "http" && url->scheme != "https") return 0;
  FUZZ_CHECK(url->path.starts_with("/"));
  FUZZ_CHECK(url->path.find("/../") == std::string::npos && url->path.find("/./") == std::string::npos);
  const std::string address = request_address(*url);
  auto again = parse_url(address);
  FUZZ_CHECK(again);
  FUZZ_CHECK(request_address(*again) == address);
  FUZZ_CHECK(same_origin(*url, *again));
  FUZZ_CHECK(again->path == url->path);
  return 0;
}
