#pragma once
// URLs as a browser reads them, for the two schemes the updater speaks
// (http and https): the same parse decides whether a package address is
// trusted and is what the client then requests, so the two can never
// disagree about which file is meant. Other schemes are kept only far
// enough to know that their origin equals no other.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.h"

namespace orvane::desktop_updates {

struct Url {
  std::string scheme;  // lower case
  // Set only for http and https (and for blob: the origin of its inner URL).
  bool has_origin = false;
  std::string username;  // percent-encoded
  std::optional<std::string> password;
  std::string host;             // lower case ASCII, IPv4 in dotted form
  std::optional<std::uint16_t> port;  // none for the scheme's default port
  std::string path;             // "/" joined segments, dot segments resolved
  std::optional<std::string> query;     // present even when empty ("?")
  std::optional<std::string> fragment;  // present even when empty ("#")
  // The origin's scheme: the scheme itself, or for blob the inner URL's.
  std::string origin_scheme;
};

// The URL, or why it is not one. Hosts outside ASCII are refused rather than
// mapped: the updater needs none, and refusing is the safe side.
Result<Url> parse_url(std::string_view text);

// Same scheme, host and port (default ports filled in); opaque origins equal
// nothing, themselves included.
bool same_origin(const Url& a, const Url& b);

// The address as requested: scheme, host, port, path and query, never the
// user name, password or fragment.
std::string request_address(const Url& url);

}  // namespace orvane::desktop_updates
