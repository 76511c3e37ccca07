#pragma once
// The page's event listeners. The page registers a handler id per listener
// ("plugin:event|listen"); an emission turns into one delivery per listener.
// Thread-safe: emissions come from any thread.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "support/json.h"

namespace orvane::shell {

struct Delivery {
  std::uint64_t handler;   // the page's callback id
  std::uint64_t listener;  // our id for the registration
};

class EventHub {
 public:
  std::uint64_t listen(std::string event, std::uint64_t handler);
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
  mutable std::mutex mutex_;
  std::vector<Listener> listeners_;
  std::uint64_t next_id_ = 1;
};

}  // namespace orvane::shell
