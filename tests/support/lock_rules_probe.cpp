// Code the lock rules judge: compiled as it stands it must pass, and with
// one of the BREAK_* names defined it must be refused (see CMakeLists.txt).

#include "support/guarded.h"
#include "support/mutex.h"

namespace orvane {
namespace {

struct Counter {
  Mutex mutex;
  ConditionVariable changed;
  int count ORVANE_GUARDED_BY(mutex) = 0;
};

void bump(Counter& counter) ORVANE_REQUIRES(counter.mutex) { ++counter.count; }

[[maybe_unused]] int follow_the_rules(Counter& counter, Guarded<int>& guarded) {
  {
    MutexLock held(counter.mutex);
    bump(counter);
    counter.changed.wait(counter.mutex, [&]() ORVANE_REQUIRES(counter.mutex) { return counter.count > 0; });
    held.unlock();
    held.lock();
  }
  *guarded.lock() += 1;
  MutexLock held(counter.mutex);
  return counter.count + *guarded.lock();
}

#if defined(BREAK_READ_UNLOCKED)
[[maybe_unused]] int read_unlocked(Counter& counter) { return counter.count; }
#endif
#if defined(BREAK_CALL_UNLOCKED)
[[maybe_unused]] void call_unlocked(Counter& counter) { bump(counter); }
#endif
#if defined(BREAK_WAIT_UNLOCKED)
[[maybe_unused]] void wait_unlocked(Counter& counter) { counter.changed.wait(counter.mutex); }
#endif
#if defined(BREAK_READ_AFTER_UNLOCK)
[[maybe_unused]] int read_after_unlock(Counter& counter) {
  MutexLock held(counter.mutex);
  held.unlock();
  return counter.count;
}
#endif
#if defined(BREAK_LAMBDA_UNMARKED)
[[maybe_unused]] void wait_unmarked(Counter& counter) {
  MutexLock held(counter.mutex);
  counter.changed.wait(counter.mutex, [&] { return counter.count > 0; });
}
#endif

}  // namespace
}  // namespace orvane
