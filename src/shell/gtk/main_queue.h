#pragma once
// Work handed to the GTK main thread from any thread. Posted work always runs
// later, from the main loop, never inside the call that posts it. Once the
// queue is closed (the loop has ended) posted work is dropped unrun.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "support/mutex.h"

namespace orvane::shell::gtk {

class MainQueue : public std::enable_shared_from_this<MainQueue> {
 public:
  // Must be created on the main thread; that thread becomes "main".
  static std::shared_ptr<MainQueue> create();

  void post(std::function<void()> work);
  // Drops everything still queued and refuses further work. Main thread.
  void close();
  bool on_main_thread() const;

 private:
  MainQueue() = default;
  static int run_pending(void* self);
  void drain();

  mutable Mutex mutex_;
  std::deque<std::function<void()>> pending_ ORVANE_GUARDED_BY(mutex_);
  bool scheduled_ ORVANE_GUARDED_BY(mutex_) = false;
  bool closed_ ORVANE_GUARDED_BY(mutex_) = false;
  const void* main_thread_ = nullptr;
};

// Runs `work` on the main thread and waits for its value; on the main thread
// it runs at once. Gives `if_dropped` when the loop ended before it ran.
template <class T>
T call_on_main(MainQueue& queue, std::function<T()> work, T if_dropped) {
  if (queue.on_main_thread()) return work();
  struct Slot {
    Mutex mutex;
    ConditionVariable done_signal;
    std::optional<T> value ORVANE_GUARDED_BY(mutex);
    bool done ORVANE_GUARDED_BY(mutex) = false;
  };
  // Signals completion when the posted work is destroyed: run or dropped.
  struct Finish {
    explicit Finish(std::shared_ptr<Slot> s) : slot(std::move(s)) {}
    Finish(const Finish&) = delete;
    Finish& operator=(const Finish&) = delete;
    std::shared_ptr<Slot> slot;
    ~Finish() {
      MutexLock lock(slot->mutex);
      slot->done = true;
      slot->done_signal.notify_all();
    }
  };
  auto slot = std::make_shared<Slot>();
  auto finish = std::make_shared<Finish>(slot);
  queue.post([finish = std::move(finish), work = std::move(work)] {
    T value = work();
    MutexLock lock(finish->slot->mutex);
    finish->slot->value = std::move(value);
  });
  MutexLock lock(slot->mutex);
  slot->done_signal.wait(slot->mutex, [&]() ORVANE_REQUIRES(slot->mutex) { return slot->done; });
  return slot->value ? std::move(*slot->value) : std::move(if_dropped);
}

}  // namespace orvane::shell::gtk
