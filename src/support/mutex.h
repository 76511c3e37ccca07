#pragma once
// std::mutex as a lock the compiler's lock rules know, the scoped hold on
// it, and the condition variable that waits with it held.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "support/thread_safety.h"

namespace orvane {

class ORVANE_CAPABILITY("mutex") Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock() ORVANE_ACQUIRE() { native_.lock(); }
  void unlock() ORVANE_RELEASE() { native_.unlock(); }
  bool try_lock() ORVANE_TRY_ACQUIRE(true) { return native_.try_lock(); }

 private:
  friend class ConditionVariable;
  std::mutex native_;
};

// Holds `mutex` for its whole life unless let go in between.
class ORVANE_SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ORVANE_ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
  ~MutexLock() ORVANE_RELEASE() {
    if (held_) mutex_.unlock();
  }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  // For a stretch that must run without the lock; lock() takes it again.
  void unlock() ORVANE_RELEASE() {
    mutex_.unlock();
    held_ = false;
  }
  void lock() ORVANE_ACQUIRE() {
    mutex_.lock();
    held_ = true;
  }

 private:
  Mutex& mutex_;
  bool held_ = true;
};

// Waits with the mutex held: it is let go while asleep and held again on
// return. A condition passed to wait is read with the mutex held, so a
// lambda that reads guarded members says so: `[&]() ORVANE_REQUIRES(m)`.
class ConditionVariable {
 public:
  void notify_one() noexcept { signal_.notify_one(); }
  void notify_all() noexcept { signal_.notify_all(); }

  void wait(Mutex& mutex) ORVANE_REQUIRES(mutex) {
    std::unique_lock native(mutex.native_, std::adopt_lock);
    signal_.wait(native);
    native.release();
  }

  template <class Clock, class Duration>
  std::cv_status wait_until(Mutex& mutex, const std::chrono::time_point<Clock, Duration>& deadline)
      ORVANE_REQUIRES(mutex) {
    std::unique_lock native(mutex.native_, std::adopt_lock);
    const std::cv_status status = signal_.wait_until(native, deadline);
    native.release();
    return status;
  }

  // The analysis cannot tie the lock a condition names to `mutex` inside
  // these two, so their bodies go unchecked; callers are still held to
  // holding `mutex`, and the condition's own body to what it names.
  template <class Ready>
  void wait(Mutex& mutex, Ready ready) ORVANE_REQUIRES(mutex) ORVANE_NO_LOCK_CHECK {
    while (!ready()) wait(mutex);
  }

  // False when the deadline passed with `ready` still false.
  template <class Clock, class Duration, class Ready>
  bool wait_until(Mutex& mutex, const std::chrono::time_point<Clock, Duration>& deadline, Ready ready)
      ORVANE_REQUIRES(mutex) ORVANE_NO_LOCK_CHECK {
    while (!ready()) {
      if (wait_until(mutex, deadline) == std::cv_status::timeout) return ready();
    }
    return true;
  }

 private:
  std::condition_variable signal_;
};

}  // namespace orvane
