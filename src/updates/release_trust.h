#pragma once
// Whether a release the manifest announces may be offered, downloaded or
// installed: the package must come from the endpoint's own origin, under
// one fixed name for its version and platform, with nothing extra in the
// address. Pure; asked before each of the three steps.

#include <optional>
#include <string>
#include <string_view>

#include "updates/update_error.h"
#include "updates/url.h"

namespace orvane::desktop_updates {

// The file-name ending of each platform's package, or none.
std::optional<std::string_view> release_artifact(std::string_view target);

// Nothing when trusted, else UntrustedPackage, InvalidManifest or
// Unsupported.
std::optional<UpdateError> validate_release(const Url& endpoint, std::string_view target,
                                            const Url& package, std::string_view version);

// "/downloads/Orvane-<version>-<artifact>".
std::string expected_package_path(std::string_view version, std::string_view artifact);

}  // namespace orvane::desktop_updates
