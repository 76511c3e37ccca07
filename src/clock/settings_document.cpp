/*
 * Turns a parsed JSON settings document into the typed Data tree, with one strict reader per
 * record. Each reader opens a RecordReader over the exact member names it allows and pulls each
 * member by kind. It hands nested records to their own reader through nested, and finished turns
 * the reader's verdict into either the built value or an Error. Value rules are left to
 * validate_state, which also relies on is_hh_mm and on sort_sessions_by_start from here.
 */
#include "clock/settings_document.h"

#include <algorithm>

#include "support/json_record.h"

namespace orvane::clock {
namespace {

// Reads a nested record into `out`, or notes its problem on the parent.
template <class T, class Reader>
void nested(RecordReader& parent, std::string_view name, const Json* member, Reader read,
            T& out) {
  // A null member pointer leaves `out` at its default and refuses nothing.
  if (member == nullptr) return;
  auto value = read(*member);
  // The child's error is prefixed with the member name, for example "`quietHours`: ..." for a bad
  // quiet-hours record. It is recorded on the parent rather than returned, so the parent keeps
  // reading and its finish can report it.
  if (!value) return parent.refuse("`" + std::string(name) + "`: " + value.error());
  out = std::move(*value);
}

// Overload for optional targets: the optional is engaged whenever a member pointer is given, and
// stays empty for a null pointer.
template <class T, class Reader>
void nested(RecordReader& parent, std::string_view name, const Json* member, Reader read,
            std::optional<T>& out) {
  if (member == nullptr) return;
  T value;
  nested(parent, name, member, read, value);
  out = std::move(value);
}

// The value built so far is returned only if the record's finish check passes; otherwise it is
// discarded and the finish error is passed up.
template <class T>
Result<T> finished(const RecordReader& record, T value) {
  auto done = record.finish();
  if (!done) return Error{done.error()};
  return value;
}

}  // namespace

Result<Schedule> deserialize_schedule(const Json& value) {
  // The list holds every member name this record may carry, which is what lets the reader refuse
  // names outside it.
  RecordReader record(value, {"schemaVersion", "eatingStart", "eatingEnd", "timeZonePolicy", "enabled"});
  Schedule schedule;
  schedule.schema_version = record.u8("schemaVersion");
  schedule.eating_start = record.text("eatingStart");
  schedule.eating_end = record.text("eatingEnd");
  schedule.time_zone_policy = record.text("timeZonePolicy");
  schedule.enabled = record.boolean("enabled");
  return finished(record, std::move(schedule));
}

Result<Display> deserialize_display(const Json& value) {
  RecordReader record(value, {"timeFormat", "theme"});
  Display display;
  display.time_format = record.text("timeFormat");
  display.theme = record.text("theme");
  return finished(record, std::move(display));
}

Result<Quiet> deserialize_quiet(const Json& value) {
  RecordReader record(value, {"start", "end"});
  Quiet quiet;
  quiet.start = record.text("start");
  quiet.end = record.text("end");
  return finished(record, std::move(quiet));
}

Result<Sound> deserialize_sound(const Json& value) {
  RecordReader record(value, {"enabled", "volume", "eatingStartTone", "fastingStartTone", "quietHours"});
  Sound sound;
  sound.enabled = record.boolean("enabled");
  sound.volume = record.number("volume");
  sound.eating_start_tone = record.text("eatingStartTone");
  sound.fasting_start_tone = record.text("fastingStartTone");
  // quietHours is read through nullable, so a null pointer from it leaves sound.quiet_hours empty.
  nested(record, "quietHours", record.nullable("quietHours"), deserialize_quiet, sound.quiet_hours);
  return finished(record, std::move(sound));
}

Result<Choices> deserialize_choices(const Json& value) {
  RecordReader record(value, {"rememberSettings", "historyEnabled"});
  Choices choices;
  choices.remember_settings = record.boolean("rememberSettings");
  choices.history_enabled = record.boolean("historyEnabled");
  return finished(record, choices);
}

Result<Preferences> deserialize_preferences(const Json& value) {
  RecordReader record(value, {"schemaVersion", "schedule", "lastKnownTimeZone", "display", "sound", "storage"});
  Preferences preferences;
  preferences.schema_version = record.u8("schemaVersion");
  nested(record, "schedule", record.nullable("schedule"), deserialize_schedule, preferences.schedule);
  preferences.last_known_time_zone = record.nullable_text("lastKnownTimeZone");
  // any returns a reference, so this pointer is never null and the display record is always handed
  // to its reader. Unlike schedule above, it cannot be skipped by a null pointer; the same holds
  // for sound and storage.
  nested(record, "display", &record.any("display"), deserialize_display, preferences.display);
  nested(record, "sound", &record.any("sound"), deserialize_sound, preferences.sound);
  nested(record, "storage", &record.any("storage"), deserialize_choices, preferences.storage);
  return finished(record, std::move(preferences));
}

namespace {

Result<Session> deserialize_session(const Json& value) {
  RecordReader record(value, {"schemaVersion", "id", "startedAtMs", "timeZone", "scheduleSnapshot",
                              "status", "endedAtMs"});
  Session session;
  session.schema_version = record.u8("schemaVersion");
  session.id = record.text("id");
  session.started_at_ms = record.u64("startedAtMs");
  session.time_zone = record.text("timeZone");
  // The snapshot goes through the full schedule reader, so it carries its own schemaVersion and
  // member rules.
  nested(record, "scheduleSnapshot", &record.any("scheduleSnapshot"), deserialize_schedule,
         session.schedule_snapshot);
  session.status = record.text("status");
  session.ended_at_ms = record.optional_u64("endedAtMs");
  return finished(record, std::move(session));
}

}  // namespace

Result<std::vector<Session>> deserialize_sessions(const Json& value) {
  // A value that is not an array is refused outright, with its message taken from wrong_kind_text.
  if (!value.is_array()) return fail(wrong_kind_text(value, "an array"));
  std::vector<Session> sessions;
  sessions.reserve(value.size());
  for (const Json& element : value) {
    auto session = deserialize_session(element);
    // The first bad element stops the read, and its index is the count pushed so far. For example,
    // a failing third element gives "sessions[2]: ...".
    if (!session) return Error{"sessions[" + std::to_string(sessions.size()) + "]: " + session.error()};
    sessions.push_back(std::move(*session));
  }
  return sessions;
}

Result<Data> deserialize_data(const Json& value) {
  RecordReader record(value, {"schemaVersion", "preferences", "sessions"});
  Data data;
  data.schema_version = record.u8("schemaVersion");
  nested(record, "preferences", &record.any("preferences"), deserialize_preferences, data.preferences);
  nested(record, "sessions", &record.any("sessions"), deserialize_sessions, data.sessions);
  return finished(record, std::move(data));
}

// Shape is checked before value: "7:30" fails the size, "24:00" passes the shape but fails the
// hour bound, and "23:59" passes.
bool is_hh_mm(std::string_view text) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (text.size() != 5 || text[2] != ':') return false;
  if (!digit(text[0]) || !digit(text[1]) || !digit(text[3]) || !digit(text[4])) return false;
  const int hour = (text[0] - '0') * 10 + (text[1] - '0');
  const int minute = (text[3] - '0') * 10 + (text[4] - '0');
  return hour <= 23 && minute <= 59;
}

void sort_sessions_by_start(std::vector<Session>& sessions) {
  auto by_start = [](const Session& a, const Session& b) { return a.started_at_ms < b.started_at_ms; };
  // Stored and committed histories are already in order; sorting them would
  // only move every session twice.
  if (std::is_sorted(sessions.begin(), sessions.end(), by_start)) return;
  // stable_sort keeps sessions with equal starts in input order. That order decides which session
  // validate_state treats as the last one, the only one allowed to be recording.
  std::stable_sort(sessions.begin(), sessions.end(), by_start);
}

}  // namespace orvane::clock
