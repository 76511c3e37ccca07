/*
 * Parses URL text the way a browser does for http and https. The input is cleaned, the scheme is
 * read, and the authority is split into user info, host and port; then the fragment, query and
 * path are cut and each part is normalised (percent-encoded, lower-cased, IPv4 written in dotted
 * form, dot segments resolved). Any other scheme keeps the rest of the text as its path and has no
 * origin, except that blob takes its origin from an inner http or https URL. same_origin compares
 * only the origin fields, and request_address rebuilds the address from the parsed parts, so a
 * trust check and the request see one reading of the text.
 */
#include "updates/url.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace orvane::desktop_updates {
namespace {

bool is_c0_or_space(unsigned char c) { return c <= 0x20; }
// OR with 0x20 folds upper case to lower: 'A' (0x41) becomes 0x61, while '@' (0x40) becomes '`'
// (0x60), which is outside the range.
bool is_ascii_alpha(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c | 0x20) : c; }

// A value here is what marks a scheme as special, and parse_url uses it to choose parse_special.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http") return 80;
  if (scheme == "https") return 443;
  return std::nullopt;
}

// Trims C0 controls and spaces at both ends and drops every tab and newline.
std::string clean_input(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && is_c0_or_space(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && is_c0_or_space(static_cast<unsigned char>(text[end - 1]))) --end;
  std::string out;
  for (char c : text.substr(begin, end - begin)) {
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  }
  return out;
}

enum class EncodeSet { Userinfo, Path, SpecialQuery, Fragment };

bool in_set(unsigned char c, EncodeSet set) {
  // DEL (0x7F) is also encoded by this test. '%' is in no set, so existing escapes pass through
  // unchanged.
  if (c < 0x20 || c > 0x7E) return true;  // C0 controls and everything above ASCII
  auto one_of = [c](std::string_view chars) { return chars.find(static_cast<char>(c)) != std::string_view::npos; };
  switch (set) {
    case EncodeSet::Fragment: return one_of(" \"<>`");
    case EncodeSet::SpecialQuery: return one_of(" \"#<>'");
    case EncodeSet::Path: return one_of(" \"#<>?`{}");
    case EncodeSet::Userinfo: return one_of(" \"#<>?`{}/:;=@[\\]^|");
  }
  return true;
}

std::string percent_encode(std::string_view text, EncodeSet set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (in_set(c, set)) {
      out += '%';
      // The high nibble comes first in upper-case hex: a space (0x20) becomes "%20".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

int hex_value(char c) {
  if (is_digit(static_cast<unsigned char>(c))) return c - '0';
  c = lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '%' without two hex digits after it is kept as a literal character: "%4" and "%zz" come
    // out unchanged.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The second argument must already be lower case; only the first is folded.
bool equals_lower(std::string_view text, std::string_view lower_text) {
  if (text.size() != lower_text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (lower(text[i]) != lower_text[i]) return false;
  }
  return true;
}

// The encoded forms count as dot segments too, so "%2E%2e" is resolved as "..".
bool is_single_dot(std::string_view segment) { return segment == "." || equals_lower(segment, "%2e"); }
bool is_double_dot(std::string_view segment) {
  return segment == ".." || equals_lower(segment, ".%2e") || equals_lower(segment, "%2e.") ||
         equals_lower(segment, "%2e%2e");
}

// One IPv4 part in decimal, octal ("0" prefix) or hex ("0x" prefix).
std::optional<std::uint64_t> ipv4_number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  int base = 10;
  // "0x" with nothing after it leaves an empty digit run and parses as 0. "08" is read in octal
  // and rejected at the 8.
  if (part.size() >= 2 && part[0] == '0' && lower(part[1]) == 'x') {
    base = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    base = 8;
    part.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (char c : part) {
    const int digit = hex_value(c);
    if (digit < 0 || digit >= base) return std::nullopt;
    value = value * base + digit;
    // The check runs after each digit, so the value never passes 32 bits before rejection and
    // cannot wrap.
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  return value;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// A host that ends in a number is an IPv4 address, written back in dotted
// decimal; one that does not parse as such is no host at all.
Result<std::string> parse_host(std::string_view raw) {
  if (raw.empty()) return fail("empty host");
  if (raw.front() == '[') return fail("IPv6 hosts are not supported");
  // Decoding happens before the checks, so an escaped "%2F" becomes '/' and is refused like a
  // literal one.
  std::string host = percent_decode(raw);
  for (char& c : host) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80) return fail("host outside ASCII");
    if (u <= 0x20 || u == 0x7F || std::string_view("#%/:<>?@[\\]^|").find(c) != std::string_view::npos) {
      return fail("forbidden character in host");
    }
    c = lower(c);
  }
  std::vector<std::string_view> labels = split(host, '.');
  // One trailing dot is ignored ("1.2.3.4." has four labels). A host that is only "." keeps its
  // single empty label.
  if (labels.size() > 1 && labels.back().empty()) labels.pop_back();
  const std::string_view last = labels.back();
  // All-decimal labels count as numbers even when too large, so "99999999999" is taken as IPv4 and
  // then refused instead of passing as a name.
  const bool ends_in_number =
      !last.empty() && (ipv4_number(last).has_value() ||
                        std::all_of(last.begin(), last.end(), [](char c) { return is_digit(static_cast<unsigned char>(c)); }));
  if (!ends_in_number) return host;
  if (labels.size() > 4) return fail("bad IPv4 address");
  std::vector<std::uint64_t> numbers;
  for (std::string_view label : labels) {
    auto number = ipv4_number(label);
    if (!number) return fail("bad IPv4 address");
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return fail("bad IPv4 address");
  }
  // With n numbers, the last one fills the remaining 5-n bytes. For "127.1" (n=2) it may use 24
  // bits, and the address is 127<<24 + 1, which is 127.0.0.1. With n=1 the bound is 32 bits, which
  // ipv4_number already enforced.
  const std::size_t tail_bits = 8 * (5 - numbers.size());
  if (tail_bits < 32 && numbers.back() >= (1ull << tail_bits)) return fail("bad IPv4 address");
  std::uint64_t address = numbers.back();
  // Each leading number is placed in its own byte from the top: index 0 is shifted by 24, index 1
  // by 16, and so on.
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 255) + "." +
         std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

std::string parse_path(std::string_view raw) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  // The leading slash (or backslash) was consumed with the authority.
  while (true) {
    std::size_t end = start;
    while (end < raw.size() && raw[end] != '/' && raw[end] != '\\') ++end;
    const std::string_view segment = raw.substr(start, end - start);
    const bool last = end >= raw.size();
    // A ".." at the root pops nothing. As the last segment it leaves an empty segment so the path
    // ends in '/': "a/b/.." gives "/a/".
    if (is_double_dot(segment)) {
      if (!segments.empty()) segments.pop_back();
      if (last) segments.emplace_back();
    } else if (is_single_dot(segment)) {
      if (last) segments.emplace_back();
    } else {
      segments.push_back(percent_encode(segment, EncodeSet::Path));
    }
    if (last) break;
    start = end + 1;
  }
  std::string path;
  for (const std::string& segment : segments) path += "/" + segment;
  return path.empty() ? "/" : path;
}

Result<Url> parse_special(std::string scheme, std::string_view rest) {
  Url url;
  url.scheme = std::move(scheme);
  url.origin_scheme = url.scheme;
  url.has_origin = true;
  std::size_t at = 0;
  while (at < rest.size() && (rest[at] == '/' || rest[at] == '\\')) ++at;
  std::size_t authority_end = at;
  while (authority_end < rest.size() && std::string_view("/\\?#").find(rest[authority_end]) == std::string_view::npos) {
    ++authority_end;
  }
  std::string_view authority = rest.substr(at, authority_end - at);
  // The last '@' separates user info from host: in "a@b@host" the user name "a@b" is encoded to
  // "a%40b".
  if (const std::size_t sign = authority.rfind('@'); sign != std::string_view::npos) {
    const std::string_view userinfo = authority.substr(0, sign);
    const std::size_t colon = userinfo.find(':');
    url.username = percent_encode(userinfo.substr(0, colon), EncodeSet::Userinfo);
    if (colon != std::string_view::npos) {
      url.password = percent_encode(userinfo.substr(colon + 1), EncodeSet::Userinfo);
      // An empty password after ':' is stored as none.
      if (url.password->empty()) url.password.reset();
    }
    authority.remove_prefix(sign + 1);
  }
  std::string_view host = authority;
  // The last colon is the port separator (IPv6 is refused). An empty port ("host:") is the same as
  // no port.
  if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    const std::string_view port = authority.substr(colon + 1);
    if (!port.empty()) {
      std::uint32_t value = 0;
      for (char c : port) {
        if (!is_digit(static_cast<unsigned char>(c))) return fail("bad port");
        value = value * 10 + (c - '0');
        // The bound is checked after each digit, which keeps the value inside 32 bits. Leading
        // zeros are allowed: "0443" is 443.
        if (value > 65535) return fail("port out of range");
      }
      if (value != default_port(url.scheme)) url.port = static_cast<std::uint16_t>(value);
    }
  }
  auto parsed_host = parse_host(host);
  if (!parsed_host) return Error{parsed_host.error()};
  url.host = std::move(*parsed_host);

  std::string_view tail = rest.substr(authority_end);
  // The fragment is cut before the query, so a '?' after '#' belongs to the fragment.
  const std::size_t hash = tail.find('#');
  if (hash != std::string_view::npos) {
    url.fragment = percent_encode(tail.substr(hash + 1), EncodeSet::Fragment);
    tail = tail.substr(0, hash);
  }
  const std::size_t question = tail.find('?');
  if (question != std::string_view::npos) {
    url.query = percent_encode(tail.substr(question + 1), EncodeSet::SpecialQuery);
    tail = tail.substr(0, question);
  }
  if (tail.empty()) {
    url.path = "/";
  } else {
    // The tail is not empty, so it starts with the '/' or '\' at which the authority scan stopped.
    tail.remove_prefix(1);  // the slash that ended the authority
    url.path = parse_path(tail);
  }
  return url;
}

}  // namespace

Result<Url> parse_url(std::string_view text) {
  const std::string input = clean_input(text);
  const std::size_t colon = input.find(':');
  // A scheme must start with a letter; a leading colon or a text without any colon is refused.
  if (colon == std::string::npos || colon == 0 || !is_ascii_alpha(static_cast<unsigned char>(input[0]))) {
    return fail("no scheme");
  }
  std::string scheme;
  for (char c : std::string_view(input).substr(0, colon)) {
    const auto u = static_cast<unsigned char>(c);
    if (!is_ascii_alpha(u) && !is_digit(u) && c != '+' && c != '-' && c != '.') return fail("bad scheme");
    scheme += lower(c);
  }
  const std::string_view rest = std::string_view(input).substr(colon + 1);
  if (default_port(scheme)) return parse_special(std::move(scheme), rest);
  Url url;
  url.scheme = scheme;
  url.path = std::string(rest);
  if (scheme == "blob") {
    // The inner URL is parsed on its own. A nested "blob:blob:https:..." has a blob inner scheme,
    // which is not special, so it gets no origin.
    auto inner = parse_url(rest);
    if (inner && default_port(inner->scheme)) {
      url.has_origin = true;
      url.origin_scheme = inner->scheme;
      url.host = inner->host;
      url.port = inner->port;
    }
  }
  return url;
}

bool same_origin(const Url& a, const Url& b) {
  // A URL without an origin (opaque) equals nothing, not even itself.
  return a.has_origin && b.has_origin && a.origin_scheme == b.origin_scheme && a.host == b.host &&
         a.port == b.port;
}

std::string request_address(const Url& url) {
  // The user name, password and fragment are left out. The host and path are already in canonical,
  // encoded form.
  std::string address = url.scheme + "://" + url.host;
  if (url.port) address += ":" + std::to_string(*url.port);
  address += url.path;
  if (url.query) address += "?" + *url.query;
  return address;
}

}  // namespace orvane::desktop_updates
