/*
 * Parses semantic version text into its parts and orders two parsed versions. The parser checks
 * and drops the build part after '+', then splits off the pre-release after the first '-', then
 * requires exactly three all-digit core numbers. Numbers stay as digit strings with leading zeros
 * removed, so compare_numbers can order them by length and then by digits without overflow at any
 * size. compare_versions compares the core numbers, then applies the pre-release rules, and never
 * looks at the build.
 */
#include "updates/semver.h"

#include <algorithm>

namespace orvane::desktop_updates {
namespace {

bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool identifier_chars(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

std::string strip_zeros(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  // An all-zero run such as "000" becomes "0", so compare_numbers never receives an empty string.
  return first == std::string_view::npos ? "0" : std::string(digits.substr(first));
}

// Digits of any length, without leading zeros: the longer is larger.
std::strong_ordering compare_numbers(const std::string& a, const std::string& b) {
  // This relies on stripped zeros: "10" against "9" is decided by length (2 > 1) before any digit
  // is read.
  if (a.size() != b.size()) return a.size() <=> b.size();
  return a.compare(b) <=> 0;
}

// Always yields at least one part. Empty parts from "1..2", a leading or trailing dot, or empty
// text are returned as they are, and the callers reject them because an empty identifier fails
// both checks.
std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
  // The build is cut first, so a '-' inside it cannot be taken for the pre-release start. An empty
  // build ("1.2.3+") gives one empty part and is rejected.
  if (const std::size_t plus = text.find('+'); plus != std::string_view::npos) {
    for (std::string_view part : split_dots(text.substr(plus + 1))) {
      if (!identifier_chars(part)) return std::nullopt;
    }
    text = text.substr(0, plus);
  }
  SemanticVersion version;
  // Only the first '-' splits, so later dashes stay inside identifiers: "1.2.3-rc-1" gives the
  // identifier "rc-1".
  if (const std::size_t dash = text.find('-'); dash != std::string_view::npos) {
    for (std::string_view part : split_dots(text.substr(dash + 1))) {
      if (!identifier_chars(part)) return std::nullopt;
      // Numeric identifiers are stored without leading zeros, so "01" and "1" compare equal.
      version.pre_release.emplace_back(all_digits(part) ? strip_zeros(part) : std::string(part));
    }
    text = text.substr(0, dash);
  }
  const auto core = split_dots(text);
  if (core.size() != 3) return std::nullopt;
  for (std::string_view part : core) {
    if (!all_digits(part)) return std::nullopt;
  }
  version.major = strip_zeros(core[0]);
  version.minor = strip_zeros(core[1]);
  version.patch = strip_zeros(core[2]);
  return version;
}

std::strong_ordering compare_versions(const SemanticVersion& a, const SemanticVersion& b) {
  for (auto order : {compare_numbers(a.major, b.major), compare_numbers(a.minor, b.minor),
                     compare_numbers(a.patch, b.patch)}) {
    if (order != 0) return order;
  }
  if (a.pre_release.empty() || b.pre_release.empty()) {
    // A release is above any of its pre-releases.
    return a.pre_release.empty() <=> b.pre_release.empty();
  }
  const std::size_t common = std::min(a.pre_release.size(), b.pre_release.size());
  for (std::size_t i = 0; i < common; ++i) {
    const std::string& x = a.pre_release[i];
    const std::string& y = b.pre_release[i];
    const bool x_number = all_digits(x), y_number = all_digits(y);
    std::strong_ordering order = std::strong_ordering::equal;
    if (x_number && y_number) {
      order = compare_numbers(x, y);
    } else if (x_number != y_number) {
      // A numeric identifier ranks below an alphanumeric one.
      order = x_number ? std::strong_ordering::less : std::strong_ordering::greater;
    } else {
      order = x.compare(y) <=> 0;
    }
    if (order != 0) return order;
  }
  // When every shared identifier is equal, the version with more identifiers is larger: "alpha" <
  // "alpha.1".
  return a.pre_release.size() <=> b.pre_release.size();
}

}  // namespace orvane::desktop_updates
