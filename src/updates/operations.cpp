/*
 * Each operation loads the configuration afresh from the environment, so a bad configuration fails
 * every step. Check fetches and reads the manifest and builds a pending update with a new token.
 * Download checks that record again, fetches the package from its address and attaches the bytes
 * once signature and format pass. Install repeats every check, runs the log callback, verifies
 * once more and hands the bytes to the installer. Every failure becomes an outcome in the Error
 * phase with no pending update.
 */
#include "updates/operations.h"

#include "updates/minisign.h"
#include "updates/package_format.h"
#include "updates/release_trust.h"
#include "updates/update_config.h"

namespace orvane::desktop_updates {
namespace {

std::optional<UpdateError> trust_release(const UpdaterConfig& config, const ReleaseRecord& release) {
  return validate_release(config.endpoint, config.target, release.package, release.version);
}

bool verified(const UpdaterConfig& config, const ReleaseRecord& release, const std::string& bytes) {
  return verify_release_signature(config.public_key, release.signature, bytes, release.version).ok();
}

// The dereference relies on validate_release having found an artifact for the target. Version
// 1.4.0 on linux-x86_64-deb gives Orvane-1.4.0-linux-amd64.deb.
std::string package_file_name(const UpdaterConfig& config, const ReleaseRecord& release) {
  return "Orvane-" + release.version + "-" + std::string(*release_artifact(config.target));
}

// The checks download and install share once the package is in hand.
std::optional<UpdateError> check_package(const UpdaterConfig& config, const ReleaseRecord& release,
                                         const std::string& bytes) {
  // The signature is checked first, so an unsigned file gives UntrustedPackage even when it is not
  // a Debian archive.
  if (!verified(config, release, bytes)) return UpdateError::UntrustedPackage;
  if (!is_debian_package(bytes)) return UpdateError::InvalidPackage;
  return std::nullopt;
}

}  // namespace

Outcome failed(UpdateError code) { return Outcome{code, Phase::Error, std::nullopt}; }

Outcome check_for_update(const UpdaterEnvironment& environment, const std::atomic<bool>& cancelled) {
  auto config = load_updater_config(environment.endpoint, environment.config_text);
  if (!config) return failed(config.error());
  // The manifest fetch is capped at kMaxManifestBytes and reports no progress.
  auto body = fetch_limited(request_address(config->endpoint), kMaxManifestBytes, environment.fetch, {}, cancelled);
  if (!body) return failed(body.error());
  auto release = read_release(*body, config->target, environment.running_version);
  // Every manifest error becomes InvalidManifest, whatever its message.
  if (!release) return failed(UpdateError::InvalidManifest);
  if (!*release) return Outcome{std::nullopt, Phase::Current, std::nullopt};
  if (auto refused = trust_release(*config, **release)) return failed(*refused);
  // The signature and notes size limits apply only after the release has passed the trust checks.
  if ((*release)->signature.size() > kMaxSignatureBytes) return failed(UpdateError::InvalidManifest);
  if ((*release)->notes && (*release)->notes->size() > kMaxNotesBytes) return failed(UpdateError::InvalidManifest);
  return Outcome{std::nullopt, Phase::Available, PendingUpdate{new_update_token(), std::move(**release), std::nullopt}};
}

Outcome download_update(const UpdaterEnvironment& environment, std::optional<PendingUpdate> pending,
                        const FetchProgress& progress, const std::atomic<bool>& cancelled) {
  auto config = load_updater_config(environment.endpoint, environment.config_text);
  if (!config) return failed(config.error());
  // The configuration is checked before an absent pending update is reported as StaleUpdate.
  if (!pending) return failed(UpdateError::StaleUpdate);
  if (auto refused = trust_release(*config, pending->release)) return failed(*refused);
  // The address that passed the check is the one requested.
  auto body = fetch_limited(request_address(pending->release.package), kMaxPackageBytes, environment.fetch,
                            progress, cancelled);
  if (!body) return failed(body.error());
  if (auto refused = check_package(*config, pending->release, *body)) return failed(*refused);
  // The bytes are attached only after every check has passed, giving the Ready phase.
  pending->package = std::move(*body);
  return Outcome{std::nullopt, Phase::Ready, std::move(pending)};
}

Outcome install_update(const UpdaterEnvironment& environment, std::optional<PendingUpdate> pending,
                       const std::function<void()>& lock_private_log) {
  auto config = load_updater_config(environment.endpoint, environment.config_text);
  if (!config) return failed(config.error());
  if (!pending) return failed(UpdateError::StaleUpdate);
  if (!pending->package) return failed(UpdateError::NotDownloaded);
  if (auto refused = trust_release(*config, pending->release)) return failed(*refused);
  if (auto refused = check_package(*config, pending->release, *pending->package)) return failed(*refused);
  // The callback runs only after all checks pass, and a later failure does not undo it.
  lock_private_log();
  // Verified once more right before the hand-over.
  if (!verified(*config, pending->release, *pending->package)) return failed(UpdateError::InstallFailed);
  if (!start_installer(environment.installer, package_file_name(*config, pending->release), *pending->package)) {
    return failed(UpdateError::InstallFailed);
  }
  // Success returns no pending update, so the held package bytes go with it.
  return Outcome{std::nullopt, Phase::Installed, std::nullopt};
}

}  // namespace orvane::desktop_updates
