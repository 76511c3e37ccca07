#pragma once
// What every update operation starts from: the endpoint, the release key
// and this build's platform. Read afresh for each operation.

#include <string>
#include <string_view>

#include "support/result.h"
#include "updates/update_error.h"
#include "updates/url.h"

namespace orvane::desktop_updates {

inline constexpr std::string_view kTarget = "linux-x86_64-deb";

struct UpdaterConfig {
  Url endpoint;
  std::string public_key;  // base64 of the minisign public-key file
  std::string target;
};

// From the compiled endpoint and the plain-text configuration document.
// Any fault, a non-https endpoint included, is Configuration: no request
// leaves before the endpoint is known to be https.
Result<UpdaterConfig, UpdateError> load_updater_config(std::string_view endpoint, std::string_view config_text);

// A lower-case RFC 4122 version 4 UUID from the kernel's random source; a
// failing source ends the process.
std::string new_update_token();

}  // namespace orvane::desktop_updates
