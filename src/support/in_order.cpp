/*
 * Hands out numbered places and runs finished work strictly by number: finish() parks work in a
 * map, and whichever thread finds the next number ready drains the consecutive entries.
 */
#include "support/in_order.h"

#include <utility>

namespace orvane {

InOrder::Place::Place(Place&& other) noexcept
    : line_(std::exchange(other.line_, nullptr)), number_(other.number_) {}

InOrder::Place::~Place() {
  if (line_ != nullptr) finish(nullptr);
}

void InOrder::Place::finish(std::function<void()> next) {
  InOrder* line = std::exchange(line_, nullptr);
  if (line != nullptr) line->finish(number_, std::move(next));
}

InOrder::Place InOrder::draw() {
  const MutexLock lock(mutex_);
  return Place(this, drawn_++);
}

void InOrder::finish(std::uint64_t number, std::function<void()> next) {
  MutexLock lock(mutex_);
  waiting_.emplace(number, std::move(next));
  // One thread at a time runs the line, so what comes next never overtakes.
  if (running_) return;
  running_ = true;
  while (!waiting_.empty() && waiting_.begin()->first == next_) {
    std::function<void()> work = std::move(waiting_.begin()->second);
    waiting_.erase(waiting_.begin());
    ++next_;
    // The lock is released while work runs, so other threads can draw and park work meanwhile;
    // running_ keeps them from draining at the same time.
    lock.unlock();
    if (work) work();
    lock.lock();
  }
  running_ = false;
}

}  // namespace orvane
