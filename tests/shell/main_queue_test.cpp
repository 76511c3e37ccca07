#include "shell/gtk/main_queue.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <algorithm>

#include "shell/gtk/worker_pool.h"

namespace orvane::shell::gtk {
namespace {

void spin_until(const std::atomic<bool>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, FALSE);
}

// Counts how often its copies were destroyed, to see dropped work go.
struct DestroyCounter {
  std::shared_ptr<std::atomic<int>> count = std::make_shared<std::atomic<int>>(0);
  struct Token {
    explicit Token(std::shared_ptr<std::atomic<int>> c) : count(std::move(c)) {}
    Token(const Token&) = delete;
    std::shared_ptr<std::atomic<int>> count;
    ~Token() { ++*count; }
  };
  std::shared_ptr<Token> token() { return std::make_shared<Token>(count); }
};

TEST(MainQueue, WorkPostedFromAnyThreadRunsLaterOnTheMainThread) {
  auto queue = MainQueue::create();
  std::atomic<bool> ran{false};
  bool ran_on_main = false;
  bool ran_inside_post = true;

  queue->post([&] {
    ran_on_main = queue->on_main_thread();
    ran = true;
  });
  ran_inside_post = ran;  // never inside the call that posts
  spin_until(ran);
  EXPECT_FALSE(ran_inside_post);
  EXPECT_TRUE(ran_on_main);

  ran = false;
  std::thread other([&] { queue->post([&] { ran = true; }); });
  other.join();
  spin_until(ran);
  EXPECT_TRUE(ran);
}

TEST(MainQueue, AfterCloseWorkIsDroppedUnrun) {
  auto queue = MainQueue::create();
  DestroyCounter destroyed;
  int runs = 0;
  queue->post([&runs, t = destroyed.token()] { ++runs; });
  queue->close();
  queue->post([&runs, t = destroyed.token()] { ++runs; });
  for (int i = 0; i < 10; ++i) g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(*destroyed.count, 2);
}

TEST(MainQueue, CallOnMainWaitsForTheValueOrGivesTheFallback) {
  auto queue = MainQueue::create();
  EXPECT_EQ(call_on_main<int>(*queue, [] { return 7; }, -1), 7);  // on main: at once

  std::atomic<bool> done{false};
  int answer = 0;
  std::thread caller([&] {
    answer = call_on_main<int>(*queue, [&] { return queue->on_main_thread() ? 42 : 0; }, -1);
    done = true;
  });
  spin_until(done);
  caller.join();
  EXPECT_EQ(answer, 42);

  queue->close();
  std::thread late([&] { answer = call_on_main<int>(*queue, [] { return 1; }, -1); });
  late.join();
  EXPECT_EQ(answer, -1);
}

// Whether the pool dropped `work` unrun when it was handed in: only then is
// its last copy destroyed inside run().
template <class Work>
bool dropped_at_once(WorkerPool& pool, Work work, DestroyCounter& destroyed) {
  const int before = *destroyed.count;
  pool.run(std::move(work));
  return *destroyed.count == before + 1;
}

void yield_until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
}

TEST(WorkerPool, StopWaitsForRunningWorkAndDropsTheRest) {
  WorkerPool pool;
  std::atomic<int> started{0};
  std::atomic<int> finished{0};
  std::atomic<bool> release{false};
  DestroyCounter queued;
  const int threads = static_cast<int>(std::max(2u, g_get_num_processors()));
  // Occupy every thread, then queue more behind them.
  for (int i = 0; i < threads; ++i) {
    pool.run([&] {
      ++started;
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ++finished;
    });
  }
  yield_until([&] { return started == threads; });
  if (started != threads) release = true;  // so that the pool can still stop
  ASSERT_EQ(started, threads);
  for (int i = 0; i < 5; ++i) pool.run([&finished, t = queued.token()] { finished += 100; });

  // The blockers are let go only once stop() has begun: from then on the
  // pool drops what it is handed. Work it takes meanwhile stays queued
  // behind the blockers and is dropped with the rest.
  std::thread releaser([&] {
    DestroyCounter probes;
    yield_until([&] { return dropped_at_once(pool, [t = probes.token()] {}, probes); });
    release = true;
  });
  pool.stop();
  releaser.join();
  EXPECT_EQ(finished, threads);
  EXPECT_EQ(*queued.count, 5);

  DestroyCounter late;
  EXPECT_TRUE(dropped_at_once(pool, [&finished, t = late.token()] { finished += 1000; }, late));
  EXPECT_EQ(finished, threads);
}

}  // namespace
}  // namespace orvane::shell::gtk
