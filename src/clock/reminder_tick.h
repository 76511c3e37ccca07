#pragma once
// One second of the reminder thread, without the thread: what falls due in
// the plan, and which of it reaches the user. The clock, the zone and the
// window are handed in, so every case runs without waiting.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "clock/state.h"

namespace orvane::clock {

// Ticks further apart than this are a restart (the machine slept, the
// process stalled): what fell due meanwhile is dropped unannounced.
inline constexpr std::uint64_t kTickContinuationMs = 5000;
// A reminder later than this at its first tick is dropped unannounced.
inline constexpr std::uint64_t kReminderLatenessMs = 2500;

// Takes everything due at `now_ms` out of the plan and gives the reminders
// to announce, in plan order; their ids join the delivered set. A zone that
// differs from the plan's or a clock that went back drops the whole plan.
// Call with the plan's lock held.
std::vector<Reminder> take_due_reminders(ReminderPlan& plan, std::string_view system_zone,
                                         std::uint64_t now_ms);

struct Delivery {
  bool notifications_on = false;
  // Visible, focused and not minimised; asked only when there is something
  // to announce, once per reminder.
  std::function<bool()> main_window_in_front;
  std::function<void(const Reminder&)> notify;
};

// Announces each taken reminder unless notifications are off or the user is
// looking at the window. No lock may be held: the window question waits for
// the main thread.
void deliver_reminders(const std::vector<Reminder>& due, const Delivery& delivery);

}  // namespace orvane::clock
