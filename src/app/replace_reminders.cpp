/*
 * Checks the page's items and zone arguments, then swaps the reminder plan under its lock and
 * answers null or the first error met.
 */
#include "app/replace_reminders.h"

#include "clock/reminder_plan.h"
#include "support/clocks.h"
#include "support/time_zones.h"

namespace orvane::app {

void replace_reminders(AppContext& context, shell::Invocation& call) {
  clock::State& state = state_of(context);
  auto items_json = shell::array_argument(call, "items");
  if (!items_json) return call.responder.reject(items_json.error());
  auto items = clock::read_reminders(**items_json);
  if (!items) return call.responder.reject(shell::wrong_argument_text(call.command, "items", items.error()));
  auto zone = shell::string_argument(call, "zone");
  if (!zone) return call.responder.reject(zone.error());

  Result<void> replaced;
  {
    // The plan's lock is held only for the swap, so the answer goes out after release;
    // replace_plan is given the current time and the zone check to judge the new items.
    auto plan = state.plan.lock();
    replaced = clock::replace_plan(*plan, std::move(*items), std::move(*zone), now_ms(), is_known_zone);
  }
  if (!replaced) return call.responder.reject(replaced.error());
  call.responder.resolve(nullptr);
}

}  // namespace orvane::app
