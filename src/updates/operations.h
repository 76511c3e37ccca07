#pragma once
// The three operations a request starts: check, download and install. Each
// runs outside the state's lock, gets the pending release the request moved
// out of the state and gives an outcome for the request to apply.

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "updates/fetch.h"
#include "updates/installer.h"
#include "updates/state.h"

namespace orvane::desktop_updates {

inline constexpr std::uint64_t kMaxManifestBytes = 65'536;
inline constexpr std::uint64_t kMaxPackageBytes = 26'214'400;
inline constexpr std::size_t kMaxSignatureBytes = 2'048;
inline constexpr std::size_t kMaxNotesBytes = 8'000;

// Everything the operations read; fixed for the life of the program. The
// shipped program fills it from compiled values only.
struct UpdaterEnvironment {
  std::string endpoint;     // the compiled endpoint address
  std::string config_text;  // the plain-text configuration document
  std::string running_version;
  FetchSettings fetch;
  InstallerSettings installer;
};

struct Outcome {
  std::optional<UpdateError> error;  // set: the operation failed with this code
  Phase phase = Phase::Error;        // on success
  std::optional<PendingUpdate> pending;
};

Outcome failed(UpdateError code);

Outcome check_for_update(const UpdaterEnvironment& environment, const std::atomic<bool>& cancelled);
Outcome download_update(const UpdaterEnvironment& environment, std::optional<PendingUpdate> pending,
                        const FetchProgress& progress, const std::atomic<bool>& cancelled);
// `lock_private_log` runs after every check has passed and before the
// package leaves for the installer.
Outcome install_update(const UpdaterEnvironment& environment, std::optional<PendingUpdate> pending,
                       const std::function<void()>& lock_private_log);

}  // namespace orvane::desktop_updates
