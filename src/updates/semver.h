#pragma once
// Semantic versions (major.minor.patch, an optional pre-release after "-",
// an optional build after "+"), compared as the standard orders them: the
// numbers numerically at any length, a pre-release below its release, the
// build ignored.

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::desktop_updates {

struct SemanticVersion {
  std::string major, minor, patch;  // digits, leading zeros removed ("0" stays)
  std::vector<std::string> pre_release;
};

// None unless the text is exactly such a version: no "v", sign or space.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

std::strong_ordering compare_versions(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace orvane::desktop_updates
