#pragma once
// Reading a plan of reminders from the page and putting it in place of the
// old one. Reading is strict (a malformed item is the command layer's
// refusal); the plan's own rules answer "invalid-data".

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "clock/state.h"
#include "support/json.h"
#include "support/result.h"

namespace orvane::clock {

inline constexpr std::size_t kMaxPlannedReminders = 32;
inline constexpr std::size_t kMaxReminderIdBytes = 250;
inline constexpr std::uint64_t kPlanHorizonMs = 604'800'000;  // seven days
// More delivered ids than this are forgotten at the next plan.
inline constexpr std::size_t kDeliveredIdsKept = 64;

std::string_view reminder_kind_text(ReminderKind kind);
std::string_view reminder_title(ReminderKind kind);
std::string_view reminder_body(ReminderKind kind);

// One of the three texts, or an object whose single member is one of them
// with the value null.
Result<ReminderKind> read_reminder_kind(const Json& value);
// An object with exactly id, atMs, audible and kind, or the array of those
// four values in that order.
Result<Reminder> read_reminder(const Json& value);
Result<std::vector<Reminder>> read_reminders(const Json& items);

using ZoneRule = std::function<bool(std::string_view)>;

// Checks the plan against `now_ms` and, only when every rule holds, makes it
// the plan: sorted by due time (equal times keep the page's order), made for
// `zone`, its last tick now. "invalid-data" leaves the plan untouched.
Result<void> replace_plan(ReminderPlan& plan, std::vector<Reminder> items, std::string zone,
                          std::uint64_t now_ms, const ZoneRule& zone_is_known);

}  // namespace orvane::clock
