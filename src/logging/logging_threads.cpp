/*
 * Runs two background threads for the private log: a locker that locks the vault when asked, and a
 * watchdog that ticks on a timer. lock_later records the newest generation to lock. The locker
 * locks only if the log still stands at that generation, so a request overtaken by a newer one
 * does nothing. stop sets the shared flag, wakes both threads and joins them, and the destructor
 * calls it.
 */
#include "logging/logging_threads.h"

#include <system_error>

#include "logging/lock_watchdog.h"
#include "logging/vault_state.h"
#include "support/clocks.h"

namespace orvane::logging {

LoggingThreads::LoggingThreads(PrivateLogging& logging, std::function<void()> emit_invalidated)
    : logging_(&logging), emit_invalidated_(std::move(emit_invalidated)) {}

LoggingThreads::~LoggingThreads() { stop(); }

orvane::Result<void> LoggingThreads::start() {
  try {
    locker_ = std::thread([this] { run_locker(); });
    watchdog_ = std::thread([this] { run_watchdog(); });
  } catch (const std::system_error&) {
    // If only the locker started, stop still joins it before the failure is reported.
    stop();
    return fail("the private log's threads cannot be started");
  }
  return {};
}

void LoggingThreads::stop() {
  {
    MutexLock lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // The watchdog waits on the timer, not on wake_, so the timer is stopped separately before the
  // joins.
  timer_.stop();
  if (locker_.joinable()) locker_.join();
  if (watchdog_.joinable()) watchdog_.join();
}

void LoggingThreads::lock_later(std::uint64_t captured) {
  {
    MutexLock lock(mutex_);
    // An older invalidation still waiting would find a newer generation.
    if (!newest_ || *newest_ < captured) newest_ = captured;
  }
  wake_.notify_one();
}

void LoggingThreads::lock_if_current(PrivateLogging& logging, std::uint64_t captured) {
  const MutexLock held(logging.mutex);
  // A generation that has moved on since the capture, or a missing vault, means the request is
  // stale, and nothing is locked.
  if (logging.generation.load() != captured || !logging.vault) return;
  LoggingVault& vault = *logging.vault;
  const VaultHeld vault_held(logging, vault);
  (void)lock_vault(vault);
}

void LoggingThreads::run_locker() {
  for (;;) {
    std::uint64_t captured;
    {
      MutexLock lock(mutex_);
      // Only the newest request is held: three calls before the thread wakes lead to one lock
      // attempt, for the highest generation.
      wake_.wait(mutex_, [this]() ORVANE_REQUIRES(mutex_) { return stopping_ || newest_; });
      // Stopping, the lock still asked for is made first: the window's last
      // invalidation comes just before the program stops the threads.
      if (!newest_) return;
      captured = *newest_;
      newest_.reset();
    }
    lock_if_current(*logging_, captured);
  }
}

void LoggingThreads::run_watchdog() {
  const WatchdogHooks hooks{
      .read_clocks = [] { return ClockReading{boot_instant(), now_ms()}; },
      .lease_open = [](const LoggingVault& vault) ORVANE_REQUIRES(vault) { return vault.lease.has_value(); },
      .lock_vault = [](LoggingVault& vault) ORVANE_REQUIRES(vault) { (void)lock_vault(vault); },
      .emit_invalidated = [this] { emit_invalidated_(); },
  };
  while (timer_.wait()) watchdog_tick(*logging_, hooks);
}

}  // namespace orvane::logging
