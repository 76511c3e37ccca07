#include "shell/gtk/main_queue.h"

#include <glib.h>

#include <utility>

namespace orvane::shell::gtk {

std::shared_ptr<MainQueue> MainQueue::create() {
  std::shared_ptr<MainQueue> queue(new MainQueue());
  queue->main_thread_ = g_thread_self();
  return queue;
}

bool MainQueue::on_main_thread() const { return g_thread_self() == main_thread_; }

void MainQueue::post(std::function<void()> work) {
  {
    MutexLock lock(mutex_);
    if (closed_) return;  // `work` is destroyed unrun, outside the lock
    pending_.push_back(std::move(work));
    if (scheduled_) return;
    scheduled_ = true;
  }
  // One idle source drains everything queued until it runs; it holds the
  // queue alive until then.
  auto* keep = new std::shared_ptr<MainQueue>(shared_from_this());
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, &MainQueue::run_pending, keep,
                        [](void* p) { delete static_cast<std::shared_ptr<MainQueue>*>(p); });
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

int MainQueue::run_pending(void* self) {
  (*static_cast<std::shared_ptr<MainQueue>*>(self))->drain();
  return G_SOURCE_REMOVE;
}

void MainQueue::drain() {
  std::deque<std::function<void()>> batch;
  {
    MutexLock lock(mutex_);
    batch.swap(pending_);
    scheduled_ = false;
  }
  for (auto& work : batch) work();
}

void MainQueue::close() {
  std::deque<std::function<void()>> dropped;
  {
    MutexLock lock(mutex_);
    closed_ = true;
    dropped.swap(pending_);
  }
  // `dropped` is destroyed here, on the main thread, without running.
}

}  // namespace orvane::shell::gtk
