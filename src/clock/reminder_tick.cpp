#include "clock/reminder_tick.h"

namespace orvane::clock {

std::vector<Reminder> take_due_reminders(ReminderPlan& plan, std::string_view system_zone,
                                         std::uint64_t now_ms) {
  std::vector<Reminder> due;
  // The zone is left as it was, so every tick drops again until the page
  // sends a plan for the new zone.
  if (system_zone != plan.zone || now_ms < plan.last_tick_ms) {
    plan.clear_items();
    return due;
  }
  const bool continuation =
      plan.last_tick_ms != 0 && now_ms - plan.last_tick_ms <= kTickContinuationMs;
  plan.last_tick_ms = now_ms;

  std::vector<Reminder> pending;
  for (Reminder& item : plan.items) {
    if (item.at_ms > now_ms) {
      pending.push_back(std::move(item));
      continue;
    }
    const bool on_time = continuation && now_ms - item.at_ms <= kReminderLatenessMs;
    if (on_time && plan.delivered_ids.insert(item.id).second) due.push_back(std::move(item));
  }
  plan.items = std::move(pending);
  return due;
}

void deliver_reminders(const std::vector<Reminder>& due, const Delivery& delivery) {
  for (const Reminder& reminder : due) {
    if (!delivery.notifications_on) continue;
    // The page chimes on its own while it has the user's eye.
    if (delivery.main_window_in_front()) continue;
    delivery.notify(reminder);
  }
}

}  // namespace orvane::clock
