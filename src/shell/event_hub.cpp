/*
 * Keeps a bounded list of the page's listeners under one mutex. listen hands out ids from a
 * counter that starts at 1. unlisten and clear remove entries. deliveries copies out the handler
 * and id of every listener whose event name matches exactly.
 */
#include "shell/event_hub.h"

#include <algorithm>

namespace orvane::shell {

bool EventHub::is_event_name(std::string_view name) {
  // Length is checked in bytes first, so a 129-byte name fails here before any character is looked
  // at.
  if (name.empty() || name.size() > kMaxNameBytes) return false;
  return std::ranges::all_of(name, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '/' || c == ':' || c == '_';
  });
}

Result<std::uint64_t> EventHub::listen(std::string event, std::uint64_t handler) {
  MutexLock lock(mutex_);
  if (listeners_.size() >= kMaxListeners) return fail("too many listeners");
  // Ids keep rising and are never handed out again, so a stale id given to unlisten matches
  // nothing.
  const std::uint64_t id = next_id_++;
  listeners_.push_back(Listener{std::move(event), handler, id});
  return id;
}

void EventHub::unlisten(std::string_view event, std::uint64_t listener) {
  MutexLock lock(mutex_);
  // Both the id and the event must match, so a right id with a different event name removes
  // nothing.
  std::erase_if(listeners_,
                [&](const Listener& l) { return l.id == listener && l.event == event; });
}

void EventHub::clear() {
  MutexLock lock(mutex_);
  listeners_.clear();
}

std::vector<Delivery> EventHub::deliveries(std::string_view event) const {
  MutexLock lock(mutex_);
  std::vector<Delivery> out;
  for (const Listener& l : listeners_) {
    // The result is copied under the lock, so callers deliver after it is released.
    if (l.event == event) out.push_back(Delivery{l.handler, l.id});
  }
  return out;
}

}  // namespace orvane::shell
