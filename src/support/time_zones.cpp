/*
 * Builds the set of valid tz names and finds the system's own zone. A tzdata.zi text is read once
 * into a ZoneNames set of zone and link names. Zone names are then checked against that set by
 * exact, case-sensitive text, never by probing files. system_zone_name tries TZ, then the
 * /etc/localtime link target, then /etc/timezone. It returns the first candidate that is in the
 * set, and a candidate that is not in the set falls through to the next source.
 */
#include "support/time_zones.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace orvane {
namespace {

constexpr std::size_t kMaxZoneNameBytes = 100;

// Splits on spaces and tabs into at most three fields. Anything after the third is ignored, since
// only the kind letter and up to two names are needed.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size() && out.size() < 3) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// "/usr/share/zoneinfo/posix/Europe/Paris" → "Europe/Paris".
std::string zone_from_path(std::string_view path) {
  constexpr std::string_view kMarker = "zoneinfo/";
  const std::size_t at = path.rfind(kMarker);
  // A path without "zoneinfo/" is returned unchanged, so it can still match only if it is itself a
  // name in the set.
  if (at == std::string_view::npos) return std::string(path);
  std::string_view name = path.substr(at + kMarker.size());
  // The posix/ and right/ trees duplicate the main one. For example,
  // "/usr/share/zoneinfo/right/Asia/Tokyo" becomes "Asia/Tokyo".
  for (std::string_view variant : {"posix/", "right/"}) {
    if (name.starts_with(variant)) name.remove_prefix(variant.size());
  }
  return std::string(name);
}

std::optional<std::string> read_link(const std::string& path) {
  std::vector<char> buffer(4096);
  const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
  // readlink does not add a terminator and silently truncates. A result that fills the whole
  // buffer may be cut off, so it is refused along with errors and non-links.
  if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return std::nullopt;
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::optional<std::string> first_line(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return std::nullopt;
  // Trailing blanks and a carriage return are stripped so that a file with CRLF endings still
  // matches exactly.
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
    line.pop_back();
  }
  return line;
}

}  // namespace

ZoneNames ZoneNames::from_tzdata_zi(std::string_view text) {
  ZoneNames names;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // A last line without a newline is still parsed, because the remaining text becomes that line.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    const auto parts = fields(line);
    if (parts.size() >= 2 && parts[0] == "Z") names.names_.emplace(parts[1]);
    // On an L line the link's own name is the third field, after its target.
    if (parts.size() >= 3 && parts[0] == "L") names.names_.emplace(parts[2]);
  }
  return names;
}

bool ZoneNames::contains(std::string_view name) const {
  return names_.find(name) != names_.end();
}

const ZoneNames& system_zone_names() {
  // Built on first call and shared afterwards. If the file is missing, the stream yields no text
  // and the set stays empty, so every name is then unknown.
  static const ZoneNames names = [] {
    std::ifstream in(kTzdataPath, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ZoneNames::from_tzdata_zi(text);
  }();
  return names;
}

bool is_known_zone(std::string_view name) {
  // The length cap is checked before the hash lookup, so an oversized name is never hashed.
  return !name.empty() && name.size() <= kMaxZoneNameBytes && system_zone_names().contains(name);
}

ZoneSources current_zone_sources() {
  ZoneSources sources;
  if (const char* tz = std::getenv("TZ"); tz != nullptr) sources.tz = tz;
  return sources;
}

Result<std::string> system_zone_name(const ZoneSources& sources, const ZoneNames& names) {
  auto known = [&names](const std::string& name) {
    return !name.empty() && name.size() <= kMaxZoneNameBytes && names.contains(name);
  };
  if (sources.tz) {
    std::string_view tz = *sources.tz;
    if (tz.starts_with(':')) tz.remove_prefix(1);
    // An absolute path in TZ is reduced to its name after "zoneinfo/". Any other value is taken as
    // the name itself.
    const std::string name = tz.starts_with('/') ? zone_from_path(tz) : std::string(tz);
    if (known(name)) return name;
  }
  if (auto target = read_link(sources.localtime_link)) {
    const std::string name = zone_from_path(*target);
    if (known(name)) return name;
  }
  // Reached only when TZ and the link gave nothing known, for example when /etc/localtime is a
  // regular file rather than a link.
  if (auto line = first_line(sources.timezone_file)) {
    if (known(*line)) return *line;
  }
  return fail("unavailable");
}

Result<std::string> system_zone_name() {
  return system_zone_name(current_zone_sources(), system_zone_names());
}

}  // namespace orvane
