#pragma once
// Work that finishes in any order handed on in the order it began: each
// piece draws a place when it starts and finishes with what comes next,
// which runs only once every earlier place has run its own.

#include <cstdint>
#include <functional>
#include <map>

#include "support/mutex.h"

namespace orvane {

class InOrder {
 public:
  // One place in the line. Finished at most once; a place dropped
  // unfinished finishes with nothing, so the line never stalls behind it.
  class Place {
   public:
    Place(Place&& other) noexcept;
    Place& operator=(Place&&) = delete;
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;
    ~Place();

    // `next` runs on this thread, or on the thread that finishes the last
    // earlier place; it must not wait for anything.
    void finish(std::function<void()> next);

   private:
    friend class InOrder;
    Place(InOrder* line, std::uint64_t number) : line_(line), number_(number) {}
    InOrder* line_;
    std::uint64_t number_;
  };

  // Thread-safe. The line must outlive its places.
  Place draw();

 private:
  void finish(std::uint64_t number, std::function<void()> next) ORVANE_EXCLUDES(mutex_);

  Mutex mutex_;
  std::uint64_t drawn_ ORVANE_GUARDED_BY(mutex_) = 0;
  std::uint64_t next_ ORVANE_GUARDED_BY(mutex_) = 0;
  bool running_ ORVANE_GUARDED_BY(mutex_) = false;
  std::map<std::uint64_t, std::function<void()>> waiting_ ORVANE_GUARDED_BY(mutex_);
};

}  // namespace orvane
