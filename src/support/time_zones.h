#pragma once
// The names of the system's tz database (zones and links), and the system's
// own zone. A name is known only when it is one of these texts exactly;
// nothing is ever looked up as a file under zoneinfo, which would also accept
// "posix/UTC", "zone.tab" or a path with "..".

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "support/result.h"

namespace orvane {

class ZoneNames {
 public:
  // Reads the `Z <name> ...` and `L <target> <name>` lines of a tzdata.zi text.
  static ZoneNames from_tzdata_zi(std::string_view text);

  bool contains(std::string_view name) const;
  std::size_t size() const { return names_.size(); }

 private:
  // Looked up by a view of the name, without a copy of it.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
  };
  std::unordered_set<std::string, Hash, std::equal_to<>> names_;
};

inline constexpr const char* kTzdataPath = "/usr/share/zoneinfo/tzdata.zi";

// The system's names, read once from kTzdataPath. Empty when it is missing.
const ZoneNames& system_zone_names();

// The zone rule of stored documents and reminder plans: at most 100 bytes and
// a known name, letter case included.
bool is_known_zone(std::string_view name);

// Where the system's own zone is read from, in this order.
struct ZoneSources {
  std::optional<std::string> tz;  // the TZ variable
  std::string localtime_link = "/etc/localtime";
  std::string timezone_file = "/etc/timezone";
};

ZoneSources current_zone_sources();

// The first source that names a known zone: TZ (a leading ":" dropped), the
// target of the /etc/localtime link, the first line of /etc/timezone.
// "unavailable" when none does.
Result<std::string> system_zone_name(const ZoneSources& sources, const ZoneNames& names);
Result<std::string> system_zone_name();

}  // namespace orvane
