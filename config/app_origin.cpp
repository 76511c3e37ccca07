#include <algorithm>

#include "config/app_config.h"

namespace orvane::config {
namespace {

constexpr std::string_view kHost = "localhost";

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

// Spaces, controls and DEL never reach us in a URL the web view has already
// serialised; a text carrying them is not one we would ever load.
bool has_control_or_space(std::string_view url) {
  return std::any_of(url.begin(), url.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7f;
  });
}

}  // namespace

// The URL must be exactly our origin followed by nothing or by a path, query
// or fragment. The scheme is compared without ASCII case, as URL parsing
// lower-cases it. The host of a non-special scheme is opaque, so it keeps
// its case and percent-escapes: "LOCALHOST" and "local%68ost" are refused.
// Any ':' in the authority (a port, even an empty one) and any '@' (user
// information, even an empty one) are refused: the one origin we serve has
// neither, so nothing that is not plainly that origin loads.
bool is_app_origin_url(std::string_view url) {
  if (has_control_or_space(url)) return false;
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  if (!equals_ignoring_ascii_case(url.substr(0, colon), kSchemeWord)) return false;
  std::string_view rest = url.substr(colon + 1);
  if (!rest.starts_with("//")) return false;
  rest.remove_prefix(2);
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  return authority == kHost;
}

}  // namespace orvane::config
