#pragma once
// The codes the update feature answers: the refusals of `desktop_update`
// and the codes an operation ends with (kept as the status's `error`). The
// page compares the texts.

#include <cstdint>
#include <string_view>

namespace orvane::desktop_updates {

enum class UpdateError : std::uint8_t {
  // Refusals of a request.
  Denied,
  Busy,
  StaleUpdate,  // also an operation's outcome: no release pending
  Cancelled,
  // Outcomes of an operation.
  Configuration,
  Network,
  TooLarge,
  InvalidManifest,
  Unsupported,
  UntrustedPackage,
  InvalidPackage,
  NotDownloaded,
  InstallFailed,
};

std::string_view update_error_text(UpdateError error);

}  // namespace orvane::desktop_updates
