// The order of arrival kept across work that finishes in any order.

#include "support/in_order.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

namespace orvane {
namespace {

TEST(InOrderTest, LaterPlacesWaitForEarlierOnesAndADroppedPlaceHoldsNothingUp) {
  InOrder line;
  Mutex mutex;
  std::vector<int> ran;
  auto note = [&](int n) {
    return [&, n] {
      const MutexLock lock(mutex);
      ran.push_back(n);
    };
  };
  std::vector<InOrder::Place> places;
  for (int i = 0; i < 5; ++i) places.push_back(line.draw());

  places[3].finish(note(3));
  places[1].finish(note(1));
  EXPECT_TRUE(ran.empty());
  places[0].finish(note(0));
  EXPECT_EQ(ran, (std::vector<int>{0, 1}));
  { InOrder::Place dropped = std::move(places[2]); }  // finished with nothing
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 3}));
  places[4].finish(note(4));
  places[4].finish(note(40));  // a place finishes once
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 3, 4}));
}

TEST(InOrderTest, PlacesFinishedOnManyThreadsRunInTheirOrder) {
  InOrder line;
  constexpr int kPlaces = 200;
  std::vector<std::optional<InOrder::Place>> places;
  for (int i = 0; i < kPlaces; ++i) places.emplace_back(line.draw());
  std::vector<int> ran;  // only ever appended to by the one thread running the line
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = kPlaces - 1 - t; i >= 0; i -= 4) places[i]->finish([&ran, i] { ran.push_back(i); });
    });
  }
  for (auto& thread : threads) thread.join();
  ASSERT_EQ(ran.size(), static_cast<std::size_t>(kPlaces));
  for (int i = 0; i < kPlaces; ++i) EXPECT_EQ(ran[i], i);
}

}  // namespace
}  // namespace orvane
