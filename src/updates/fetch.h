#pragma once
// One bounded HTTPS GET: https only, no redirect, status exactly 200, the
// byte limit enforced on the announced length and again on every chunk
// before it is kept, both time-outs, and a way to stop it from another
// thread. The body arrives exactly as served: no content decoding and no
// header of our own.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "support/result.h"
#include "updates/update_error.h"

namespace orvane::desktop_updates {

struct FetchSettings {
  std::chrono::milliseconds connect_timeout{15'000};
  std::chrono::milliseconds total_timeout{120'000};
  // Trust roots in place of the system's. Only tests set it; the shipped
  // program never does.
  std::string ca_file;
};

// Bytes received so far, and the announced length when the server gave one.
using FetchProgress = std::function<void(std::uint64_t received, std::optional<std::uint64_t> total)>;

// The body, or Network, TooLarge, or Cancelled once `cancelled` is set.
Result<std::string, UpdateError> fetch_limited(const std::string& address, std::uint64_t limit,
                                               const FetchSettings& settings, const FetchProgress& progress,
                                               const std::atomic<bool>& cancelled);

// Sets up the TLS library for every later transfer; once, first thing, on
// the main thread. Its failure shows later as Network.
void init_transfers();

}  // namespace orvane::desktop_updates
