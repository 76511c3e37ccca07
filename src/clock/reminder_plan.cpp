/*
 * Holds the fixed name, title and body of each reminder kind, reads reminders from page JSON, and
 * swaps a checked plan into place. read_reminders passes each item to read_reminder, which uses
 * RecordReader for the fields and read_reminder_kind for the kind; the first bad item ends the
 * read. replace_plan checks the count, zone, ids and due times before touching the plan, so a
 * refusal leaves it as it was.
 */
#include "clock/reminder_plan.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "support/json_record.h"

namespace orvane::clock {
namespace {

struct KindTexts {
  ReminderKind kind;
  std::string_view name, title, body;
};

// texts_of indexes this table by the enum's numeric value, so the order here must match
// ReminderKind's enumerators.
constexpr std::array<KindTexts, 3> kKinds{{
    {ReminderKind::EatingStart, "eating-start", "Eating window is open",
     "Your scheduled eating window has started."},
    {ReminderKind::EatingEnding, "eating-ending", "Eating window ends in 1 hour",
     "Your scheduled eating window closes in one hour."},
    {ReminderKind::FastingStart, "fasting-start", "Eating window has ended",
     "Your scheduled fasting window has started."},
}};

const KindTexts& texts_of(ReminderKind kind) { return kKinds.at(static_cast<std::size_t>(kind)); }

Result<ReminderKind> kind_named(std::string_view name) {
  for (const KindTexts& k : kKinds) {
    if (k.name == name) return k.kind;
  }
  return fail("`kind` must be one of `eating-start`, `eating-ending`, `fasting-start`");
}

bool ids_are_distinct(const std::vector<Reminder>& items) {
  std::unordered_set<std::string> seen;
  for (const Reminder& item : items) {
    if (!seen.insert(item.id).second) return false;
  }
  return true;
}

}  // namespace

std::string_view reminder_kind_text(ReminderKind kind) { return texts_of(kind).name; }
std::string_view reminder_title(ReminderKind kind) { return texts_of(kind).title; }
std::string_view reminder_body(ReminderKind kind) { return texts_of(kind).body; }

Result<ReminderKind> read_reminder_kind(const Json& value) {
  if (value.is_string()) return kind_named(value.get_ref<const std::string&>());
  // The object form is a single-key object whose value is null, e.g. {"eating-start": null}; its
  // key is then looked up as the name.
  if (value.is_object() && value.size() == 1 && value.begin().value().is_null()) {
    return kind_named(value.begin().key());
  }
  return fail("`kind` " + wrong_kind_text(value, "the name of a reminder kind"));
}

Result<Reminder> read_reminder(const Json& value) {
  RecordReader record(value, {"id", "atMs", "audible", "kind"}, RecordReader::Form::ObjectOrArray);
  Reminder reminder;
  reminder.id = record.text("id");
  reminder.at_ms = record.u64("atMs");
  reminder.audible = record.boolean("audible");
  const Json& kind = record.any("kind");
  // The kind is parsed only when the other fields read, and its error is handed to the reader so
  // that finish reports it.
  if (record.ok()) {
    auto read = read_reminder_kind(kind);
    if (read) {
      reminder.kind = *read;
    } else {
      record.refuse(read.error());
    }
  }
  auto done = record.finish();
  if (!done) return Error{done.error()};
  return reminder;
}

Result<std::vector<Reminder>> read_reminders(const Json& items) {
  if (!items.is_array()) return fail(wrong_kind_text(items, "an array"));
  std::vector<Reminder> reminders;
  reminders.reserve(items.size());
  for (const Json& item : items) {
    auto reminder = read_reminder(item);
    if (!reminder) return Error{reminder.error()};
    reminders.push_back(std::move(*reminder));
  }
  return reminders;
}

Result<void> replace_plan(ReminderPlan& plan, std::vector<Reminder> items, std::string zone,
                          std::uint64_t now_ms, const ZoneRule& zone_is_known) {
  if (items.size() > kMaxPlannedReminders || !zone_is_known(zone)) return fail("invalid-data");
  for (const Reminder& item : items) {
    const bool id_fits = !item.id.empty() && item.id.size() <= kMaxReminderIdBytes;
    // Due strictly after now and at most seven days ahead; e.g. with now 1000, atMs 1000 is
    // refused and 1000 + 604800000 accepted. Checking now_ms < at_ms first keeps the unsigned
    // difference from wrapping.
    const bool in_window = now_ms < item.at_ms && item.at_ms - now_ms <= kPlanHorizonMs;
    if (!id_fits || !in_window) return fail("invalid-data");
  }
  if (!ids_are_distinct(items)) return fail("invalid-data");

  std::stable_sort(items.begin(), items.end(),
                   [](const Reminder& a, const Reminder& b) { return a.at_ms < b.at_ms; });
  plan.items = std::move(items);
  plan.zone = std::move(zone);
  plan.last_tick_ms = now_ms;
  // Delivered ids are cleared only once more than 64 have built up, so recent deliveries are still
  // recognised under a new plan.
  if (plan.delivered_ids.size() > kDeliveredIdsKept) plan.delivered_ids.clear();
  return {};
}

}  // namespace orvane::clock
