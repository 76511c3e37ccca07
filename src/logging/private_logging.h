#pragma once
// The private log's managed state: the vault (its records.sqlite connection
// and the unlocked state of the request service) behind one lock, the
// generation counters, and whether the session and power hooks are in place.
//
// The functions that take a vault say ORVANE_REQUIRES(vault): they run with
// the vault lock (the private log's mutex) held. A vault counts as held
// where a VaultHeld is made for it, which takes that mutex held.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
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

// Every member is the vault's own: read and written only with the vault
// held (a VaultHeld for it, or a function that says ORVANE_REQUIRES(vault)).
struct ORVANE_CAPABILITY("vault") LoggingVault {
  LoggingVault() = default;
  // A vault no other thread can reach yet, last looked at then (a boot-time
  // instant and wall-clock milliseconds).
  LoggingVault(sqlite::Database db, std::chrono::nanoseconds last_seen_boot, std::uint64_t last_seen_wall_ms)
      : connection(std::move(db)), last_seen(last_seen_boot), last_seen_ms(last_seen_wall_ms) {}

  sqlite::Database connection ORVANE_GUARDED_BY(this);
  // When the vault was last looked at, for the time-gap rule.
  std::chrono::nanoseconds last_seen ORVANE_GUARDED_BY(this) = std::chrono::nanoseconds::zero();
  std::uint64_t last_seen_ms ORVANE_GUARDED_BY(this) = 0;
  std::optional<UnlockedSession> session ORVANE_GUARDED_BY(this);
  // What the page holds instead of the key.
  std::optional<std::string> lease ORVANE_GUARDED_BY(this);
  std::optional<PendingPreview> preview ORVANE_GUARDED_BY(this);
  std::optional<PendingExport> pending_export ORVANE_GUARDED_BY(this);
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

// Marks `vault`, the private log's own vault, held for as long as it lives,
// for the functions that take a vault; made with the private log's mutex
// held, and no other. A vault that is not `logging`'s is a failed
// invariant: the process ends.
class ORVANE_SCOPED_CAPABILITY VaultHeld {
 public:
  VaultHeld(const PrivateLogging& logging, const LoggingVault& vault) ORVANE_REQUIRES(logging.mutex)
      ORVANE_ACQUIRE(vault) {
    if (!logging.vault || &*logging.vault != &vault) std::abort();
  }
  ~VaultHeld() ORVANE_RELEASE() {}
  VaultHeld(const VaultHeld&) = delete;
  VaultHeld& operator=(const VaultHeld&) = delete;
};

}  // namespace orvane::logging
