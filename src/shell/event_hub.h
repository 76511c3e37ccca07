#pragma once
// The page's event listeners. The page registers a handler id per listener
// ("plugin:event|listen"); an emission turns into one delivery per listener.
// The page decides how many listeners it asks for and what it names them, so
// both are bounded. Thread-safe: emissions come from any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/json.h"
#include "support/mutex.h"
#include "support/result.h"

namespace orvane::shell {

struct Delivery {
  std::uint64_t handler;   // the page's callback id
  std::uint64_t listener;  // our id for the registration
};

class EventHub {
 public:
  // Far more than one page asks for (a handful of events, each listened to
  // once or twice), far less than a page gone wrong would pile up.
  static constexpr std::size_t kMaxListeners = 64;
  static constexpr std::size_t kMaxNameBytes = 128;

  // An event name is 1 to kMaxNameBytes ASCII letters, digits, '-', '/', ':'
  // and '_'.
  static bool is_event_name(std::string_view name);

  // Fails once kMaxListeners are registered; unlisten and clear free slots.
  Result<std::uint64_t> listen(std::string event, std::uint64_t handler);
  void unlisten(std::string_view event, std::uint64_t listener);
  // Forgets every listener: the page that registered them is gone.
  void clear();
  std::vector<Delivery> deliveries(std::string_view event) const;

 private:
  struct Listener {
    std::string event;
    std::uint64_t handler;
    std::uint64_t id;
  };
  mutable Mutex mutex_;
  std::vector<Listener> listeners_ ORVANE_GUARDED_BY(mutex_);
  std::uint64_t next_id_ ORVANE_GUARDED_BY(mutex_) = 1;
};

}  // namespace orvane::shell
