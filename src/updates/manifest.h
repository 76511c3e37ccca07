#pragma once
// The release manifest at the endpoint, read strictly: a repeated member,
// ill-formed UTF-8 or anything after the value refuses it. A release
// record comes out only when the announced version is newer than the
// running one; the platform's entry is looked up only then.

#include <optional>
#include <string>
#include <string_view>

#include "support/result.h"
#include "updates/url.h"

namespace orvane::desktop_updates {

struct ReleaseRecord {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  Url package;
  std::string signature;  // base64 of the minisign signature file
};

// None: no newer release. An error means the manifest is unreadable
// ("invalid-manifest").
Result<std::optional<ReleaseRecord>> read_release(std::string_view manifest, std::string_view target,
                                                  std::string_view running_version);

// RFC 3339 date-time: "2026-12-16T02:00:00Z", fractions and offsets allowed.
bool is_rfc3339_date_time(std::string_view text);

}  // namespace orvane::desktop_updates
