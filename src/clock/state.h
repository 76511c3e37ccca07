#pragma once
// The clock's managed state: three parts, each behind a lock of its own.
// Short commands take them one at a time; only clear_state nests them, and
// then always inside the private log's vault lock.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "clock/clock_store.h"
#include "clock/options.h"
#include "support/guarded.h"

namespace orvane::clock {

enum class ReminderKind { EatingStart, EatingEnding, FastingStart };

struct Reminder {
  std::string id;
  std::uint64_t at_ms = 0;
  bool audible = false;
  ReminderKind kind = ReminderKind::EatingStart;
};

// What the reminder thread turns into notifications.
struct ReminderPlan {
  std::vector<Reminder> items;  // ascending by at_ms
  std::string zone;
  std::set<std::string> delivered_ids;
  std::uint64_t last_tick_ms = 0;  // 0: none

  // Withdraws every planned reminder; the zone and the delivered ids stay.
  void clear_items() {
    items.clear();
    last_tick_ms = 0;
  }
};

// The store's connection (or the error its opening left) and what this
// process knows of the store's row: one lock for both, as every read and
// commit checks the one against the other.
struct StoreAndRow {
  ClockStore connection;
  KnownRow known_row;
};

struct State {
  Guarded<ReminderPlan> plan;
  Guarded<StoreAndRow> store;
  Guarded<Options> options;
};

}  // namespace orvane::clock
