#pragma once
// The private log's two background threads. The watchdog looks at the
// clocks once a second and locks an unlocked log after a sleep or a clock
// jump. The locker takes the vault lock for the invalidations that must
// not wait for it themselves (window close, page load, session lock,
// sleep): one long-lived thread in place of one thread per invalidation,
// which behaves the same, since only the newest invalidation ever locks.

#include <cstdint>
#include <functional>
#include <optional>
#include <thread>

#include "logging/logging_error.h"
#include "logging/private_logging.h"
#include "support/mutex.h"
#include "support/second_timer.h"

namespace orvane::logging {

class LoggingThreads {
 public:
  // `emit_invalidated` tells the pages; it must not block, as the watchdog
  // calls it with the vault lock held. Both must outlive the threads.
  LoggingThreads(PrivateLogging& logging, std::function<void()> emit_invalidated);
  ~LoggingThreads();
  LoggingThreads(const LoggingThreads&) = delete;
  LoggingThreads& operator=(const LoggingThreads&) = delete;

  // Starts both threads; an error when the system cannot start one, and
  // then neither runs.
  orvane::Result<void> start();
  // Wakes and joins both threads; the locker first makes the lock still
  // asked for, so the program does not end with the vault open in the
  // file. Not from one of them.
  void stop();

  // Locks the vault soon, on the locker thread, if no newer generation
  // than `captured` exists by then. Returns at once.
  void lock_later(std::uint64_t captured);

  // What the locker does for one invalidation; it takes the vault lock.
  static void lock_if_current(PrivateLogging& logging, std::uint64_t captured) ORVANE_EXCLUDES(logging.mutex);

 private:
  void run_locker();
  void run_watchdog();

  PrivateLogging* logging_;
  std::function<void()> emit_invalidated_;
  SecondTimer timer_;
  Mutex mutex_;
  ConditionVariable wake_;
  std::optional<std::uint64_t> newest_ ORVANE_GUARDED_BY(mutex_);
  bool stopping_ ORVANE_GUARDED_BY(mutex_) = false;
  std::thread locker_;
  std::thread watchdog_;
};

}  // namespace orvane::logging
