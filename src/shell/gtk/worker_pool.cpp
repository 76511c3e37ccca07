#include "shell/gtk/worker_pool.h"

#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "support/secret_memory.h"

namespace orvane::shell::gtk {
namespace {

using Work = std::function<void()>;

// A pool thread waits for its next work with the registers the last one
// left: they may hold the ends of a text it copied (a decrypted log).
void run_one(void* item, void*) {
  Work* work = static_cast<Work*>(item);
  (*work)();
  delete work;
  wipe_vector_registers();
}

void drop_one(void* item) { delete static_cast<Work*>(item); }

}  // namespace

WorkerPool::WorkerPool() {
  const int threads = std::max(2, static_cast<int>(g_get_num_processors()));
  GError* error = nullptr;
  pool_ = g_thread_pool_new_full(run_one, nullptr, drop_one, threads, FALSE, &error);
  if (pool_ == nullptr) {
    std::fprintf(stderr, "orvane: worker pool: %s\n", error ? error->message : "unknown error");
    std::abort();  // no command could ever run
  }
}

WorkerPool::~WorkerPool() { stop(); }

void WorkerPool::run(std::function<void()> work) {
  MutexLock lock(mutex_);
  if (pool_ == nullptr) return;
  GError* error = nullptr;
  if (!g_thread_pool_push(pool_, new Work(std::move(work)), &error)) {
    // A thread could not be started; the work stays queued for the threads
    // that exist.
    std::fprintf(stderr, "orvane: worker pool: %s\n", error ? error->message : "unknown error");
    g_clear_error(&error);
  }
}

void WorkerPool::stop() {
  GThreadPool* pool = nullptr;
  {
    MutexLock lock(mutex_);
    pool = std::exchange(pool_, nullptr);
  }
  if (pool != nullptr) g_thread_pool_free(pool, TRUE, TRUE);
}

}  // namespace orvane::shell::gtk
