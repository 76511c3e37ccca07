#pragma once
// The private log's managed state: the vault (its records.sqlite connection
// and the unlocked state of the request service) behind one lock, the
// generation counters, and whether the session and power hooks are in place.
//
// The functions that take a vault say ORVANE_REQUIRES(vault): they run with
// the vault lock held. A vault counts as held where a VaultHeld is made for
// it, which takes the vault lock held.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "logging/unlocked_session.h"
#include "support/in_order.h"
#include "support/json.h"
#include "support/mutex.h"
#include "support/sqlite.h"
#include "support/thread_safety.h"

namespace orvane::logging {

// What a "preview-restore" kept aside for the "restore" that follows it.
struct PendingPreview {
  std::string token;
  std::string revision;  // the row's revision the preview was made against
  WipedJson document;    // migrated to schema 3 and pruned
};

// The archive text of the last "export", until the page saves it to a file.
struct PendingExport {
  std::string text;
  std::chrono::nanoseconds time{0};  // boot-time instant of the export
};

struct ORVANE_CAPABILITY("vault") LoggingVault {
  LoggingVault() = default;
  explicit LoggingVault(sqlite::Database db) : connection(std::move(db)) {}

  sqlite::Database connection;
  // When the vault was last looked at, for the time-gap rule.
  std::chrono::nanoseconds last_seen{0};
  std::uint64_t last_seen_ms = 0;
  std::optional<UnlockedSession> session;
  // What the page holds instead of the key.
  std::optional<std::string> lease;
  std::optional<PendingPreview> preview;
  std::optional<PendingExport> pending_export;
};

struct PrivateLogging {
  Mutex mutex;
  // None: every private-log request is "unavailable".
  std::optional<LoggingVault> vault ORVANE_GUARDED_BY(mutex);
  std::atomic<std::uint64_t> generation{0};
  std::atomic<std::uint64_t> handled_generation{0};
  // Bumped (before `generation`) by every lock made outside a request: a
  // request that arrived before one is overtaken even when it captures its
  // generation later, after its text was decoded.
  std::atomic<std::uint64_t> outside_locks{0};
  std::atomic<bool> lock_hooks_ready{true};
  // The hooks could not be put in place because the login session service
  // is missing; requests say so instead of "unavailable".
  std::atomic<bool> no_session_service{false};
  // Requests take their generations in the order they arrived, although
  // they are decoded side by side on workers.
  InOrder arrivals;

  // A lock made outside a request opens a new generation; returns it.
  std::uint64_t open_outside_generation() {
    outside_locks.fetch_add(1);
    return generation.fetch_add(1) + 1;
  }
};

// Marks `vault` held for as long as it lives, for the functions that take a
// vault; made with the vault lock held.
class ORVANE_SCOPED_CAPABILITY VaultHeld {
 public:
  VaultHeld([[maybe_unused]] const Mutex& vault_lock, [[maybe_unused]] LoggingVault& vault)
      ORVANE_REQUIRES(vault_lock) ORVANE_ACQUIRE(vault) {}
  ~VaultHeld() ORVANE_RELEASE() {}
  VaultHeld(const VaultHeld&) = delete;
  VaultHeld& operator=(const VaultHeld&) = delete;
};

}  // namespace orvane::logging
