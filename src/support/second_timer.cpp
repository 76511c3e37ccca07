#include "support/second_timer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <thread>

namespace orvane {
namespace {

bool stop_signalled(int stop_fd) {
  pollfd probe{stop_fd, POLLIN, 0};
  return stop_fd >= 0 && poll(&probe, 1, 0) == 1;
}

}  // namespace

SecondTimer::SecondTimer() : stop_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

SecondTimer::~SecondTimer() {
  if (stop_fd_ >= 0) close(stop_fd_);
}

void SecondTimer::stop() {
  if (stop_fd_ < 0) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(stop_fd_, &one, sizeof one);
}

bool SecondTimer::wait() {
  if (stop_signalled(stop_fd_)) return false;
  const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
  const itimerspec one_second{{0, 0}, {1, 0}};
  if (timer < 0 || stop_fd_ < 0 || timerfd_settime(timer, 0, &one_second, nullptr) != 0) {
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
  return (waits[1].revents & POLLIN) == 0;
}

bool SecondTimer::sleep_fallback() {
  for (int slice = 0; slice < 10; ++slice) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (stop_signalled(stop_fd_)) return false;
  }
  return true;
}

}  // namespace orvane
