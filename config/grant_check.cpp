#include <algorithm>
#include <string>
#include <string_view>

#include "config/app_config.h"

namespace orvane::config {
namespace {

// Glob match of a whole label: '*' stands for any run of characters, '?' for
// exactly one; every other character stands for itself. On a mismatch the
// last '*' takes one more character and the match resumes after it.
bool glob_matches(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0;
  std::size_t star = std::string_view::npos, star_text = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_text = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++star_text;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

// Grants cover only the app-local page: a caller that is not local (a page
// from anywhere else) is never granted anything.
bool is_granted(const GrantTable& grants, std::string_view key, std::string_view label, bool local) {
  auto entry = grants.find(key);
  if (entry == grants.end() || !local) return false;
  return std::any_of(entry->second.begin(), entry->second.end(), [&](const Grant& grant) {
    return grant.local && std::any_of(grant.windows.begin(), grant.windows.end(),
                                      [&](const std::string& pattern) { return glob_matches(pattern, label); });
  });
}

std::string acl_refusal_text(std::string_view key) {
  return "Command " + std::string(key) + " not allowed by ACL";
}

}  // namespace orvane::config
