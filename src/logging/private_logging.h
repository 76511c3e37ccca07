#pragma once
// The private log's managed state, as far as set-up and clear_state use it:
// the vault (its records.sqlite connection) behind one lock, the generation
// counters, and whether the session and power hooks are in place. The
// request service adds the unlocked session, lease and pending work.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

#include "support/sqlite.h"

namespace orvane::logging {

struct LoggingVault {
  sqlite::Database connection;
  // When the vault was last looked at, for the time-gap rule.
  std::chrono::nanoseconds last_seen{0};
  std::uint64_t last_seen_ms = 0;
};

struct PrivateLogging {
  std::mutex mutex;                   // guards `vault`
  std::optional<LoggingVault> vault;  // none: every private-log request is "unavailable"
  std::atomic<std::uint64_t> generation{0};
  std::atomic<std::uint64_t> handled_generation{0};
  std::atomic<bool> lock_hooks_ready{true};
};

}  // namespace orvane::logging
