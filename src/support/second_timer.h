#pragma once
// The one-second wait of the program's background threads: a fresh
// monotonic timer per wait, so ticks are one second plus the tick's work
// apart, and a stop that wakes the wait at once.

#include "support/mutex.h"

namespace orvane {

class SecondTimer {
 public:
  // Makes the descriptor that stop() wakes a poll through; -1 when it
  // cannot. Replaceable so tests can make it fail.
  using WakeFdMaker = int (*)();
  static int make_wake_fd();

  explicit SecondTimer(WakeFdMaker make = make_wake_fd);
  ~SecondTimer();
  SecondTimer(const SecondTimer&) = delete;
  SecondTimer& operator=(const SecondTimer&) = delete;

  // Waits about one second. False once stop() was called.
  bool wait();
  // Safe from any thread; every later wait returns false at once. Seen even
  // when no wake descriptor or timer could be made.
  void stop();

 private:
  bool stopped();
  // A plain one-second sleep, for when no timer can be made; a stop ends it.
  bool sleep_fallback();

  Mutex mutex_;
  ConditionVariable stop_signal_;
  bool stopped_ ORVANE_GUARDED_BY(mutex_) = false;
  int stop_fd_ = -1;
};

}  // namespace orvane
