// The background threads' one-second wait: a stop always ends a thread that
// loops on it, whether or not its wake descriptor could be made.

#include "support/second_timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace orvane {
namespace {

int no_wake_fd() { return -1; }

TEST(SecondTimerTest, StopEndsTheWaitingLoop) {
  struct Case {
    const char* name;
    SecondTimer::WakeFdMaker make;
  };
  for (const Case& c : {Case{"with a wake descriptor", SecondTimer::make_wake_fd},
                        Case{"without a wake descriptor", no_wake_fd}}) {
    // Shared with a detached loop, so a loop that misses the stop fails the
    // test instead of hanging it.
    auto timer = std::make_shared<SecondTimer>(c.make);
    std::promise<void> ended;
    std::future<void> loop_ended = ended.get_future();
    std::thread([timer, ended = std::move(ended)]() mutable {
      while (timer->wait()) {
      }
      ended.set_value();
    }).detach();
    timer->stop();
    // Far beyond one wait: a loop still running has missed the stop.
    ASSERT_EQ(loop_ended.wait_for(std::chrono::seconds(30)), std::future_status::ready) << c.name;
    EXPECT_FALSE(timer->wait()) << c.name << ": waits after the stop end at once";
  }
}

}  // namespace
}  // namespace orvane
