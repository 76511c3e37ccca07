#pragma once
// The permission manifests, the two capabilities of window "main" and the
// resolution of both into the grant table that the command gate consults.

#include <map>
#include <string>
#include <vector>

#include "config/app_config.h"

namespace orvane::config {

using ManifestTable = std::map<std::string, Manifest, std::less<>>;

// The application's own manifest.
inline constexpr std::string_view kAppManifest = "__app-acl__";

// The application's manifest and the framework's, keyed by name.
ManifestTable permission_manifests();

// "main" and "desktop-logging", in that order.
std::vector<Capability> main_window_capabilities();

// Every command that the capabilities' permissions allow, keyed as the gate
// looks it up. A permission identifier is "<manifest>:<permission>", or a
// bare permission of the application's manifest. An identifier that names
// no permission is a broken constant and ends the process. A command that a
// granted permission denies gets no grant at all.
GrantTable resolve_grants(const ManifestTable& manifests, const std::vector<Capability>& capabilities);

}  // namespace orvane::config
