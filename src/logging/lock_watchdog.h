#pragma once
// One look of the private log's watchdog, without a thread of its own: a
// thread that wakes every WATCHDOG_TICK calls `watchdog_tick`. It locks an
// unlocked log after a time gap, opens a new generation and tells the pages,
// so requests begun before the lock answer "locked".

#include <functional>

#include "logging/private_logging.h"
#include "logging/time_gap.h"

namespace orvane::logging {

struct WatchdogHooks {
  // Both clocks, read once the vault lock is held: a reading taken before
  // waiting for a long request would be older than the request's own and
  // look like the wall clock going back.
  std::function<ClockReading()> read_clocks;
  // Both run with the vault held.
  std::function<bool(const LoggingVault&)> lease_open;
  // Ends the unlocked state; its answer and errors are not the watchdog's
  // concern, the generation and the event follow in every case.
  std::function<void(LoggingVault&)> lock_vault;
  // Must not block: it runs with the vault lock held.
  std::function<void()> emit_invalidated;
};

// Takes the vault lock for one look. Answers whether it locked.
bool watchdog_tick(PrivateLogging& logging, const WatchdogHooks& hooks);

}  // namespace orvane::logging
