/*
 * Decides whether a release record names a package this program accepts. Its URL must share the
 * endpoint's origin, its version must be plain, its target must have an artifact, and its path
 * must be exactly the expected download path, with no user, password, query or fragment. The first
 * failing check picks the error.
 */
#include "updates/release_trust.h"

#include <array>
#include <utility>

namespace orvane::desktop_updates {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kArtifacts{{
    {"darwin-aarch64", "macos-arm64.app.tar.gz"},
    {"linux-x86_64-deb", "linux-amd64.deb"},
    {"windows-x86_64-nsis", "windows-x64-setup.exe"},
}};

// Three dot-separated runs of ASCII digits; leading zeros and any length.
bool is_plain_version(std::string_view version) {
  // 1.2.3 and 01.2.3 pass. 1.2, 1..3 and 1.2.3-rc fail, as does empty text, whose only piece is
  // empty.
  int pieces = 1;
  bool piece_empty = true;
  for (char c : version) {
    if (c == '.') {
      if (piece_empty) return false;
      ++pieces;
      piece_empty = true;
    } else if (c >= '0' && c <= '9') {
      piece_empty = false;
    } else {
      return false;
    }
  }
  return pieces == 3 && !piece_empty;
}

}  // namespace

std::optional<std::string_view> release_artifact(std::string_view target) {
  for (const auto& [name, artifact] : kArtifacts) {
    if (name == target) return artifact;
  }
  return std::nullopt;
}

std::string expected_package_path(std::string_view version, std::string_view artifact) {
  return "/downloads/Orvane-" + std::string(version) + "-" + std::string(artifact);
}

std::optional<UpdateError> validate_release(const Url& endpoint, std::string_view target,
                                            const Url& package, std::string_view version) {
  if (!same_origin(package, endpoint)) return UpdateError::UntrustedPackage;
  if (!is_plain_version(version)) return UpdateError::InvalidManifest;
  const auto artifact = release_artifact(target);
  if (!artifact) return UpdateError::Unsupported;
  // Version 1.4.0 on linux-x86_64-deb must have the path /downloads/Orvane-1.4.0-linux-amd64.deb,
  // compared byte for byte.
  if (package.path != expected_package_path(version, *artifact)) return UpdateError::UntrustedPackage;
  if (!package.username.empty() || package.password || package.query || package.fragment) {
    return UpdateError::UntrustedPackage;
  }
  return std::nullopt;
}

}  // namespace orvane::desktop_updates
