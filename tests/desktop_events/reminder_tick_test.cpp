// One tick of the reminder thread with the clock, the zone and the window
// handed in: what is announced, what is dropped, what is remembered.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clock/reminder_tick.h"

namespace orvane::clock {
namespace {

constexpr std::uint64_t kT = 1'800'000'000'000;  // a due time in 2027
const std::string kZone = "Europe/Paris";

// Builds a reminder of kind EatingStart that is due at `at_ms`; it is silent unless `audible` is
// passed.
Reminder at(std::string id, std::uint64_t at_ms, bool audible = false) {
  return Reminder{std::move(id), at_ms, audible, ReminderKind::EatingStart};
}

// Sets the plan's zone to kZone, so a tick given kZone sees no zone change, and leaves
// `delivered_ids` as a new plan has it.
ReminderPlan plan_of(std::vector<Reminder> items, std::uint64_t last_tick_ms) {
  ReminderPlan plan;
  plan.items = std::move(items);
  plan.zone = kZone;
  plan.last_tick_ms = last_tick_ms;
  return plan;
}

std::vector<std::string> ids(const std::vector<Reminder>& reminders) {
  std::vector<std::string> out;
  for (const Reminder& r : reminders) out.push_back(r.id);
  return out;
}

// Stands in for the desktop around delivery. It records the id of each notification shown and
// counts how often the front-window check is asked.
struct World {
  bool notifications_on = true;
  bool in_front = false;
  int front_questions = 0;
  std::vector<std::string> notified;

  void deliver(const std::vector<Reminder>& due) {
    Delivery delivery;
    delivery.notifications_on = notifications_on;
    // Each question is counted, so a test can tell whether the window was asked once per reminder
    // or never.
    delivery.main_window_in_front = [this] {
      ++front_questions;
      return in_front;
    };
    delivery.notify = [this](const Reminder& r) { notified.push_back(r.id); };
    deliver_reminders(due, delivery);
  }
};

struct TimingCase {
  const char* name;
  std::uint64_t last_tick_ms;
  std::uint64_t now_ms;
  bool announced;
};

// The six cases bound both the lateness and the gap since the previous tick. Last tick kT+1500 and
// now kT+2500 is 2500 ms late with a 1000 ms gap, so it is announced; 2501 ms late is dropped.
// Last tick kT-4000 and now kT+1000 is a 5000 ms gap only 1000 ms late, so it is announced; a 5001
// ms gap is dropped. A last tick of 0 announces nothing.
TEST(ReminderTick, DueReminderIsAnnouncedOnlyWhenOnTimeAndTheTickContinues) {
  const TimingCase cases[] = {
      {"due exactly now", kT - 1000, kT, true},
      {"2500 ms late", kT + 1500, kT + 2500, true},
      {"2501 ms late", kT + 1501, kT + 2501, false},
      {"previous tick 5000 ms ago", kT - 4000, kT + 1000, true},
      {"previous tick 5001 ms ago", kT - 4001, kT + 1000, false},
      {"first tick after set-up", 0, kT, false},
  };
  for (const TimingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // "later" is 60 s past kT and is not yet due in any case, so it must stay in the plan every
    // time.
    ReminderPlan plan = plan_of({at("a", kT), at("later", kT + 60'000)}, c.last_tick_ms);
    const auto due = take_due_reminders(plan, kZone, c.now_ms);
    EXPECT_EQ(ids(due), c.announced ? std::vector<std::string>{"a"} : std::vector<std::string>{});
    // Due or dropped, it leaves the plan; only an announced one is remembered.
    EXPECT_EQ(ids(plan.items), std::vector<std::string>{"later"});
    EXPECT_EQ(plan.delivered_ids.count("a"), c.announced ? 1u : 0u);
    // The tick time moves to now whether the reminder was announced or dropped.
    EXPECT_EQ(plan.last_tick_ms, c.now_ms);
  }
}

TEST(ReminderTick, NothingDueBeforeItsTime) {
  // The previous tick was 1000 ms before now, and "a" is still 1 ms away, so the plan is left as
  // it was.
  ReminderPlan plan = plan_of({at("a", kT)}, kT - 1001);
  EXPECT_TRUE(take_due_reminders(plan, kZone, kT - 1).empty());
  EXPECT_EQ(ids(plan.items), std::vector<std::string>{"a"});
}

TEST(ReminderTick, AZoneChangeOrAClockSetBackDropsTheWholePlan) {
  struct Case {
    const char* name;
    std::string system_zone;
    std::uint64_t now_ms;
  } cases[] = {
      {"zone changed", "Europe/Berlin", kT},
      {"zone unreadable", "", kT},
      {"clock set back by 1 ms", kZone, kT - 1001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // "a" is 500 ms overdue and "b" is 9 s ahead; every case drops both. In the set-back case, now
    // (kT-1001) is 1 ms earlier than the last tick (kT-1000).
    ReminderPlan plan = plan_of({at("a", kT - 500), at("b", kT + 9000)}, kT - 1000);
    EXPECT_TRUE(take_due_reminders(plan, c.system_zone, c.now_ms).empty());
    EXPECT_TRUE(plan.items.empty());
    // The tick time goes back to 0, which the timing cases show counts as the first tick after
    // set-up.
    EXPECT_EQ(plan.last_tick_ms, 0u);
    EXPECT_EQ(plan.zone, kZone);  // kept, so the next tick drops again
    EXPECT_TRUE(plan.delivered_ids.empty());
  }
}

TEST(ReminderTick, AfterAClockSetBackTheNextTickIsARestartAndThenWorks) {
  // The last tick at kT+5000 is later than now (kT), so the first take drops the plan.
  ReminderPlan plan = plan_of({at("a", kT)}, kT + 5000);
  take_due_reminders(plan, kZone, kT);  // went back: dropped
  plan.items = {at("b", kT + 2000)};    // the page plans again
  // The test sets the tick time itself. The next take at kT+2100 is then 100 ms late with a 2000
  // ms gap, so "b" is announced.
  plan.last_tick_ms = kT + 100;
  EXPECT_EQ(ids(take_due_reminders(plan, kZone, kT + 2100)), std::vector<std::string>{"b"});
}

TEST(ReminderTick, EqualTimesKeepThePagesOrder) {
  // Both are due at kT; the result follows the items' order, not the order of their ids.
  ReminderPlan plan = plan_of({at("second", kT), at("first", kT)}, kT - 1000);
  EXPECT_EQ(ids(take_due_reminders(plan, kZone, kT)), (std::vector<std::string>{"second", "first"}));
}

TEST(ReminderTick, AnIdAlreadyDeliveredIsNotAnnouncedAgain) {
  // "a" is skipped because it was delivered before, yet it still leaves `items` along with "b".
  ReminderPlan plan = plan_of({at("a", kT), at("b", kT)}, kT - 1000);
  plan.delivered_ids = {"a"};
  EXPECT_EQ(ids(take_due_reminders(plan, kZone, kT)), std::vector<std::string>{"b"});
  EXPECT_TRUE(plan.items.empty());
}

// With notifications on, the window is asked once per reminder, two for two, whether or not
// anything is shown. With notifications off it is never asked.
TEST(ReminderTick, DeliveryRespectsTheOptionAndTheWindow) {
  struct Case {
    const char* name;
    bool notifications_on, in_front;
    std::vector<std::string> notified;
    int front_questions;
  } cases[] = {
      {"shown when the window is behind", true, false, {"a", "b"}, 2},
      {"spent silently when the user looks at the window", true, true, {}, 2},
      {"spent silently with notifications off, window not asked", false, false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    world.notifications_on = c.notifications_on;
    world.in_front = c.in_front;
    world.deliver({at("a", kT), at("b", kT)});
    EXPECT_EQ(world.notified, c.notified);
    EXPECT_EQ(world.front_questions, c.front_questions);
  }
}

TEST(ReminderTick, ASpentReminderStaysSpentWhenTheWindowWasInFront) {
  ReminderPlan plan = plan_of({at("a", kT)}, kT - 1000);
  World world;
  world.in_front = true;
  // The window is in front, so nothing is shown, yet "a" still lands in `delivered_ids`.
  world.deliver(take_due_reminders(plan, kZone, kT));
  EXPECT_TRUE(world.notified.empty());
  EXPECT_EQ(plan.delivered_ids.count("a"), 1u);

  plan.items = {at("a", kT + 3000)};  // planned again by the page
  world.in_front = false;
  // The previous take left the tick time at kT, so kT+3000 is on time. "a" is still skipped
  // because its id was already delivered.
  world.deliver(take_due_reminders(plan, kZone, kT + 3000));
  EXPECT_TRUE(world.notified.empty());
}

TEST(ReminderTick, AnEmptyPlanTicksQuietly) {
  // A plan with no items and no previous tick still records the tick time.
  ReminderPlan plan = plan_of({}, 0);
  EXPECT_TRUE(take_due_reminders(plan, kZone, kT).empty());
  EXPECT_EQ(plan.last_tick_ms, kT);
}

}  // namespace
}  // namespace orvane::clock
