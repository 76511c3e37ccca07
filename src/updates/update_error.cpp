/*
 * Maps each error code to the fixed text that is sent in refusals and in the status's error field.
 */
#include "updates/update_error.h"

#include <cstdlib>

namespace orvane::desktop_updates {

// The page compares these texts, so each one must stay exactly as written. Every enumerator has
// its own case.
std::string_view update_error_text(UpdateError error) {
  switch (error) {
    case UpdateError::Denied: return "denied";
    case UpdateError::Busy: return "busy";
    case UpdateError::StaleUpdate: return "stale-update";
    case UpdateError::Cancelled: return "cancelled";
    case UpdateError::Configuration: return "configuration";
    case UpdateError::Network: return "network";
    case UpdateError::TooLarge: return "too-large";
    case UpdateError::InvalidManifest: return "invalid-manifest";
    case UpdateError::Unsupported: return "unsupported";
    case UpdateError::UntrustedPackage: return "untrusted-package";
    case UpdateError::InvalidPackage: return "invalid-package";
    case UpdateError::NotDownloaded: return "not-downloaded";
    case UpdateError::InstallFailed: return "install-failed";
  }
  std::abort();  // not a member: memory was corrupted
}

}  // namespace orvane::desktop_updates
