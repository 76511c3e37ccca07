#pragma once
// How often a hidden window's page hears the reminder thread's heartbeat.
// The page uses the heartbeat for one thing: planning the native reminders,
// which it does for a new zone, after the plan was emptied (a reset, a zone
// change, the clock going back) and once an hour. A shown page hears every
// tick; while the window is hidden one tick in sixty is enough, unless one of
// the above holds, so the web process is not woken every second for a
// heartbeat that changes nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::clock {

class HeartbeatPacing {
 public:
  static constexpr std::uint64_t kHiddenPeriodMs = 60'000;

  // Whether this tick's heartbeat goes to the page even while the window is
  // hidden; when it does, it counts as sent. `monotonic_ms` must not go back.
  bool send_anyway(std::string_view zone, bool plan_empty, std::uint64_t monotonic_ms);

 private:
  std::optional<std::string> zone_;  // of the last heartbeat sent anyway
  std::uint64_t sent_ms_ = 0;
};

}  // namespace orvane::clock
