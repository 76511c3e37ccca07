/*
 * Parses the manifest as strict JSON, takes its version from either version or name, checks the
 * optional notes and pub_date, and compares the version with the running one. Only a newer release
 * goes on to the platform entry. That entry is platforms[target] when platforms is present and the
 * top-level object otherwise, and it supplies the url, parsed as a URL, and the signature text.
 */
#include "updates/manifest.h"

#include "support/json.h"
#include "updates/semver.h"

namespace orvane::desktop_updates {
namespace {

// A member that may be absent or null; present, it must be a text.
Result<std::optional<std::string>> optional_text(const Json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end() || it->is_null()) return std::optional<std::string>();
  if (!it->is_string()) return fail(std::string(name) + " is not a text");
  return std::optional<std::string>(it->get<std::string>());
}

Result<std::string> required_text(const Json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return fail(std::string("no text ") + name);
  return it->get<std::string>();
}

// Reads count decimal digits starting at at, or gives -1 if the text is too short or holds a
// non-digit. digits("2026-12", 0, 4) gives 2026, and digits("2026-12", 5, 4) gives -1.
int digits(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// month must be 1 to 12. A year divisible by 100 is a leap year only when it is also divisible by
// 400: February 2100 has 28 days and February 2000 has 29.
int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

bool is_rfc3339_date_time(std::string_view t) {
  // These reads come before the length check; digits bounds every read itself, and a failed read
  // leaves -1, which the range checks below refuse.
  const int year = digits(t, 0, 4), month = digits(t, 5, 2), day = digits(t, 8, 2);
  const int hour = digits(t, 11, 2), minute = digits(t, 14, 2), second = digits(t, 17, 2);
  if (t.size() < 20 || t[4] != '-' || t[7] != '-' || (t[10] != 'T' && t[10] != 't') || t[13] != ':' ||
      t[16] != ':') {
    return false;
  }
  // month is range-checked before days_in_month is reached, and second may be 60 to allow a leap
  // second.
  if (year < 0 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) || hour < 0 ||
      hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60) {
    return false;
  }
  // A fraction needs at least one digit. After it the zone is either Z alone at the very end or
  // exactly six characters: "2026-12-16T02:00:00.5+01:00" has 19 characters, then 2 for ".5" and 6
  // for the offset, 27 in all.
  std::size_t at = 19;
  if (t[at] == '.') {
    const std::size_t start = ++at;
    while (at < t.size() && t[at] >= '0' && t[at] <= '9') ++at;
    if (at == start) return false;
  }
  if (at < t.size() && (t[at] == 'Z' || t[at] == 'z')) return at + 1 == t.size();
  if (at + 6 != t.size() || (t[at] != '+' && t[at] != '-') || t[at + 3] != ':') return false;
  const int offset_hour = digits(t, at + 1, 2), offset_minute = digits(t, at + 4, 2);
  return offset_hour >= 0 && offset_hour <= 23 && offset_minute >= 0 && offset_minute <= 59;
}

Result<std::optional<ReleaseRecord>> read_release(std::string_view manifest, std::string_view target,
                                                  std::string_view running_version) {
  auto document = parse_json_strict(manifest);
  if (!document) return Error{document.error()};
  if (!document->is_object()) return fail("the manifest is not an object");
  // "name" is another spelling of "version"; both at once is ambiguous.
  const bool has_version = document->contains("version"), has_name = document->contains("name");
  // Equal flags reject both a manifest with neither member and one with both.
  if (has_version == has_name) return fail("the manifest needs exactly one of version and name");
  auto version = required_text(*document, has_version ? "version" : "name");
  if (!version) return Error{version.error()};
  auto notes = optional_text(*document, "notes");
  if (!notes) return Error{notes.error()};
  auto pub_date = optional_text(*document, "pub_date");
  if (!pub_date) return Error{pub_date.error()};
  if (*pub_date && !is_rfc3339_date_time(**pub_date)) return fail("pub_date is not an RFC 3339 date-time");

  const auto announced = parse_semantic_version(*version);
  if (!announced) return fail("the version is not a semantic version");
  const auto running = parse_semantic_version(running_version);
  // An unparsable running version ends the process instead of producing an error.
  if (!running) std::abort();  // the program's own version
  // An equal or older version gives no record, so its platform entry, url and signature are never
  // read or checked.
  if (compare_versions(*announced, *running) != std::strong_ordering::greater) {
    return std::optional<ReleaseRecord>();
  }

  const Json* entry = &*document;
  if (auto platforms = document->find("platforms"); platforms != document->end()) {
    if (!platforms->is_object()) return fail("platforms is not an object");
    auto ours = platforms->find(std::string(target));
    if (ours == platforms->end() || !ours->is_object()) return fail("no entry for this platform");
    entry = &*ours;
  }
  auto url_text = required_text(*entry, "url");
  if (!url_text) return Error{url_text.error()};
  auto signature = required_text(*entry, "signature");
  if (!signature) return Error{signature.error()};
  auto url = parse_url(*url_text);
  if (!url) return fail("the package address is not a URL: " + url.error());
  return std::optional<ReleaseRecord>(ReleaseRecord{std::move(*version), std::move(*notes),
                                                    std::move(*pub_date), std::move(*url),
                                                    std::move(*signature)});
}

}  // namespace orvane::desktop_updates
