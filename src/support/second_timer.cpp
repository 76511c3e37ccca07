/*
 * Waits one second per call: a new one-shot timerfd is polled alongside an eventfd that stop()
 * writes to, so a stop wakes a poll at once. stopped_, held under the mutex, is what wait() checks
 * before and after, and it also ends the condition-variable sleep used when the eventfd or timer
 * could not be made.
 */
#include "support/second_timer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

namespace orvane {

int SecondTimer::make_wake_fd() { return eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

SecondTimer::SecondTimer(WakeFdMaker make) : stop_fd_(make()) {}

SecondTimer::~SecondTimer() {
  if (stop_fd_ >= 0) close(stop_fd_);
}

void SecondTimer::stop() {
  {
    MutexLock lock(mutex_);
    stopped_ = true;
  }
  stop_signal_.notify_all();
  if (stop_fd_ < 0) return;
  const std::uint64_t one = 1;
  // The write's result is ignored; the eventfd's count stays above zero, so every later poll sees
  // it readable as well.
  [[maybe_unused]] const ssize_t written = write(stop_fd_, &one, sizeof one);
}

bool SecondTimer::stopped() {
  MutexLock lock(mutex_);
  return stopped_;
}

bool SecondTimer::wait() {
  if (stopped()) return false;
  // Without the wake descriptor a poll could not see a stop: sleep instead.
  if (stop_fd_ < 0) return sleep_fallback();
  const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
  // The interval is zero and the first expiry one second away, so the timer fires once.
  const itimerspec one_second{{0, 0}, {1, 0}};
  if (timer < 0 || timerfd_settime(timer, 0, &one_second, nullptr) != 0) {
    if (timer >= 0) close(timer);
    return sleep_fallback();
  }
  pollfd waits[2] = {{timer, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
  int ready;
  do {
    ready = poll(waits, 2, -1);
  } while (ready < 0 && errno == EINTR);
  close(timer);
  if (ready < 0) return sleep_fallback();
  // False when the stop descriptor became readable or stopped_ was set meanwhile.
  return (waits[1].revents & POLLIN) == 0 && !stopped();
}

bool SecondTimer::sleep_fallback() {
  MutexLock lock(mutex_);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
  // True only when the full second passed with no stop; a stop, seen through the condition, gives
  // false.
  return !stop_signal_.wait_until(mutex_, deadline, [this]() ORVANE_REQUIRES(mutex_) { return stopped_; });
}

}  // namespace orvane
