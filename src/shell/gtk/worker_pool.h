#pragma once
// The pool that runs commands off the main thread. Safe from any thread.

#include <functional>

#include "support/mutex.h"

typedef struct _GThreadPool GThreadPool;

namespace orvane::shell::gtk {

class WorkerPool {
 public:
  WorkerPool();
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Work handed in after stop() is dropped unrun.
  void run(std::function<void()> work);
  // Waits for the work that is running; work not yet started is dropped.
  void stop();

 private:
  Mutex mutex_;
  GThreadPool* pool_ ORVANE_GUARDED_BY(mutex_);
};

}  // namespace orvane::shell::gtk
