#pragma once
// The one-second wait of the program's background threads: a fresh
// monotonic timer per wait, so ticks are one second plus the tick's work
// apart, and a stop that wakes the wait at once.

namespace orvane {

class SecondTimer {
 public:
  SecondTimer();
  ~SecondTimer();
  SecondTimer(const SecondTimer&) = delete;
  SecondTimer& operator=(const SecondTimer&) = delete;

  // Waits about one second. False once stop() was called.
  bool wait();
  // Safe from any thread; every later wait returns false at once.
  void stop();

 private:
  // A plain one-second sleep, in slices so a stop is still seen, for when
  // no timer can be made.
  bool sleep_fallback();
  int stop_fd_ = -1;
};

}  // namespace orvane
