#pragma once
// A value and the mutex that guards it, with one way in: lock() returns an
// access that holds the mutex for as long as it lives.

#include "support/mutex.h"

namespace orvane {

template <class T>
class Guarded {
 public:
  class Access {
   public:
    Access(const Access&) = delete;
    Access& operator=(const Access&) = delete;

    T* operator->() const { return &value_; }
    T& operator*() const { return value_; }

   private:
    friend class Guarded;
    Access(Mutex& mutex, T& value) : lock_(mutex), value_(value) {}
    MutexLock lock_;
    T& value_;
  };

  Guarded() = default;
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  // The analysis cannot tie the mutex an Access holds to the value it hands
  // out; the Access itself is the rule: the value is reachable only through
  // one, and only while it holds the mutex.
  [[nodiscard]] Access lock() ORVANE_NO_LOCK_CHECK { return Access(mutex_, value_); }

 private:
  Mutex mutex_;
  T value_ ORVANE_GUARDED_BY(mutex_);
};

}  // namespace orvane
