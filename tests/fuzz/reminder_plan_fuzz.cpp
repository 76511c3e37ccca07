// The reminder plan from the page: the argument object of replace_reminders
// read as the command reads it. A reminder that is read writes back and reads
// again the same; a refused plan leaves the old one; an accepted plan keeps
// every rule (count, ids, due times, zone) and is ordered by due time.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "clock/reminder_plan.h"
#include "fuzz_check.h"
#include "shell/invocation.h"
#include "support/json.h"
#include "support/time_zones.h"

namespace {

using orvane::Json;
using orvane::clock::Reminder;

// A fixed "now" in milliseconds; every due-time and horizon check below is measured from it.
constexpr std::uint64_t kNow = 1'700'000'000'000;

// Compares all four reminder fields; used both for read-back and for plan order.
bool same(const Reminder& a, const Reminder& b) {
  return a.id == b.id && a.at_ms == b.at_ms && a.audible == b.audible && a.kind == b.kind;
}

// Writes the reminder as an object with named members and as an array in the same order, then
// sends each through JSON text and the strict reader. read_reminder must accept both forms and
// give back the same reminder.
void check_written_back(const Reminder& reminder) {
  const Json kind = std::string(orvane::clock::reminder_kind_text(reminder.kind));
  const Json as_object = {{"id", reminder.id}, {"atMs", reminder.at_ms},
                          {"audible", reminder.audible}, {"kind", kind}};
  const Json as_array = Json::array({reminder.id, reminder.at_ms, reminder.audible, kind});
  for (const Json& form : {as_object, as_array}) {
    auto text = orvane::parse_json_strict(orvane::to_json_text(form));
    FUZZ_CHECK(text.ok());
    auto again = orvane::clock::read_reminder(*text);
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(same(*again, reminder));
  }
}

// A plan that is not empty, with a delivered id and an earlier tick, so a refused replacement can
// be seen to leave it unchanged and an accepted one can be seen to keep delivered_ids.
orvane::clock::ReminderPlan earlier_plan() {
  orvane::clock::ReminderPlan plan;
  plan.items.push_back(Reminder{"earlier", kNow + 1, true, orvane::clock::ReminderKind::FastingStart});
  plan.zone = "UTC";
  plan.delivered_ids = {"delivered"};
  plan.last_tick_ms = kNow - 1;
  return plan;
}

bool same_plan(const orvane::clock::ReminderPlan& a, const orvane::clock::ReminderPlan& b) {
  // The four-iterator std::equal also requires the same number of items.
  return a.zone == b.zone && a.delivered_ids == b.delivered_ids && a.last_tick_ms == b.last_tick_ms &&
         std::equal(a.items.begin(), a.items.end(), b.items.begin(), b.items.end(), same);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto args = orvane::parse_json_strict(text);
  // Only an object can be the command's argument object.
  if (!args || !args->is_object()) return 0;
  orvane::shell::Invocation call{"replace_reminders", std::move(*args), {}, "main"};

  auto items_json = orvane::shell::array_argument(call, "items");
  if (!items_json) return 0;
  auto items = orvane::clock::read_reminders(**items_json);
  if (!items) return 0;
  // read_reminders gives all the items or fails, so none is dropped on the way.
  FUZZ_CHECK(items->size() == (*items_json)->size());
  for (const Reminder& reminder : *items) check_written_back(reminder);
  auto zone = orvane::shell::string_argument(call, "zone");
  if (!zone) return 0;

  // Copied before the items are moved into replace_plan, so the expected order can be built from
  // the page's order.
  const std::vector<Reminder> given = *items;
  const orvane::clock::ReminderPlan before = earlier_plan();
  orvane::clock::ReminderPlan plan = before;
  auto replaced = orvane::clock::replace_plan(plan, std::move(*items), *zone, kNow, orvane::is_known_zone);
  // A refusal must name "invalid-data" and leave the earlier plan as it was.
  if (!replaced) {
    FUZZ_CHECK(replaced.error() == "invalid-data");
    FUZZ_CHECK(same_plan(plan, before));
    return 0;
  }

  FUZZ_CHECK(orvane::is_known_zone(*zone) && plan.zone == *zone);
  // Accepting sets the tick to now and keeps the ids already delivered.
  FUZZ_CHECK(plan.last_tick_ms == kNow && plan.delivered_ids == before.delivered_ids);
  FUZZ_CHECK(plan.items.size() == given.size() && plan.items.size() <= orvane::clock::kMaxPlannedReminders);
  // Ordered by due time, equal times in the page's order: the stable order.
  std::vector<Reminder> expected = given;
  std::stable_sort(expected.begin(), expected.end(),
                   [](const Reminder& a, const Reminder& b) { return a.at_ms < b.at_ms; });
  FUZZ_CHECK(std::equal(plan.items.begin(), plan.items.end(), expected.begin(), expected.end(), same));
  for (std::size_t i = 0; i < plan.items.size(); ++i) {
    const Reminder& item = plan.items[i];
    FUZZ_CHECK(!item.id.empty() && item.id.size() <= orvane::clock::kMaxReminderIdBytes);
    // Due strictly after now: kNow + 1 is the earliest time accepted, and it may be at most
    // kPlanHorizonMs ahead.
    FUZZ_CHECK(item.at_ms > kNow && item.at_ms - kNow <= orvane::clock::kPlanHorizonMs);
    // Ids are unique across the plan; the pairwise check is bounded by kMaxPlannedReminders.
    for (std::size_t j = 0; j < i; ++j) FUZZ_CHECK(plan.items[j].id != item.id);
  }
  return 0;
}
