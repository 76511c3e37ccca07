/*
 * Validates a schema-2 or schema-3 log document against the instant now. The per-record validators
 * (sessions, entries, daily logs) check shapes and values and return small infos that hold
 * string_views into the document. validate_log_document then checks the relations across records:
 * unique identifiers across kinds, sessions that do not overlap, and entries that link to an
 * existing session and fall inside its span. Those views stay valid only while the document lives.
 */
#include "logging/log_document.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "clock/settings_document.h"
#include "logging/log_dates.h"
#include "support/json_record.h"
#include "support/time_zones.h"
#include "support/utf8.h"

namespace orvane::logging {
namespace {

// Counted in UTF-16 units, so a code point above 0xFFFF counts as two.
constexpr std::size_t kMaxNoteUnits = 2000;

// Finds each of `names` among the object's members in one walk, into
// `found` (in the order of `names`); false unless the object has exactly
// these members. A log holds ten thousand records: looking each member up
// by name on its own cost as much as the rest of the validation.
bool exact_members(const Json& value, std::span<const std::string_view> names, std::span<const Json*> found) {
  if (!value.is_object() || value.size() != names.size()) return false;
  // Slots start null so that a second member with the same name is seen as a repeat.
  std::fill(found.begin(), found.end(), nullptr);
  for (const auto& [name, member] : value.get_ref<const Json::object_t&>()) {
    const auto slot = std::find(names.begin(), names.end(), std::string_view(name));
    if (slot == names.end()) return false;
    // The slot's index is the name's position in names, which lets callers read members by a fixed
    // index.
    const Json*& place = found[static_cast<std::size_t>(slot - names.begin())];
    if (place != nullptr) return false;  // the reader refuses repeated members; a tree built elsewhere may not
    place = &member;
  }
  return true;
}

bool has_exactly(const Json& value, std::initializer_list<std::string_view> keys) {
  std::array<const Json*, 9> found;
  if (keys.size() > found.size()) std::abort();  // no record of the log has more members
  return exact_members(value, std::span(keys.begin(), keys.size()), std::span(found.data(), keys.size()));
}

// The member under `name`, or none (also for a value that is no object).
const Json* member_named(const Json& value, std::string_view name) {
  if (!value.is_object()) return nullptr;
  for (const auto& [key, member] : value.get_ref<const Json::object_t&>()) {
    if (std::string_view(key) == name) return &member;
  }
  return nullptr;
}

// True only for a value that reads as an unsigned integer equal to expected.
bool is_integer(const Json& value, std::uint64_t expected) {
  auto number = read_u64(value);
  return number && *number == expected;
}

// A time at most `limit`.
std::optional<std::uint64_t> time_at_most(const Json& value, std::uint64_t limit) {
  auto number = read_u64(value);
  if (!number || *number > limit) return std::nullopt;
  return *number;
}

bool is_text(const Json& value, std::string_view expected) {
  return value.is_string() && value.get_ref<const std::string&>() == expected;
}

// Gives an empty view for a non-string, so callers check is_string when emptiness matters.
std::string_view text_of(const Json& value) {
  return value.is_string() ? std::string_view(value.get_ref<const std::string&>()) : std::string_view();
}

bool is_zone(const Json& value) { return value.is_string() && time_zone_known(text_of(value)); }
bool is_id(const Json& value) { return value.is_string() && is_canonical_uuid(text_of(value)); }

// The weight must be finite and positive: up to 1000 in "kg", up to 2205 in "lb", and any other
// unit is refused.
bool weight_acceptable(const Json& value, const Json& unit) {
  auto number = read_number(value);
  if (!number || !std::isfinite(*number) || *number <= 0) return false;
  if (is_text(unit, "kg")) return *number <= 1000;
  if (is_text(unit, "lb")) return *number <= 2205;
  return false;
}

// The whitespace code points a trim would remove; a note may not begin or end with one.
bool is_trimmed_away(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// The snapshot must also be schedule version 1, follow the device's zone, and have two different
// HH:MM times.
bool validate_schedule_snapshot(const Json& value) {
  auto schedule = clock::deserialize_schedule(value);
  return schedule && schedule->schema_version == 1 &&
         schedule->time_zone_policy == "follow-device" && clock::is_hh_mm(schedule->eating_start) &&
         clock::is_hh_mm(schedule->eating_end) && schedule->eating_start != schedule->eating_end;
}

struct SessionInfo {
  std::uint64_t started = 0;
  std::optional<std::uint64_t> ended;  // none while recording
  std::string_view id;
};

// The required key set grows with the kind: daily sessions add scheduleSnapshot, and ended ones
// add endedAtMs, so an ended daily session has exactly seven members.
std::optional<SessionInfo> validate_log_session(const Json& record, bool daily, std::uint64_t now) {
  const bool ended = record.is_object() && record.contains("status") && is_text(record["status"], "ended");
  std::vector<std::string_view> keys{"schemaVersion", "id", "startedAtMs", "timeZone", "status"};
  if (daily) keys.push_back("scheduleSnapshot");
  if (ended) keys.push_back("endedAtMs");
  // Matching size and containing every key together mean the record has exactly these members.
  if (!record.is_object() || record.size() != keys.size()) return std::nullopt;
  for (std::string_view key : keys) {
    if (!record.contains(std::string(key))) return std::nullopt;
  }
  if (!is_integer(record["schemaVersion"], 1) || !is_id(record["id"])) return std::nullopt;
  const auto started = time_at_most(record["startedAtMs"], now);
  if (!started || !is_zone(record["timeZone"])) return std::nullopt;
  if (daily && !validate_schedule_snapshot(record["scheduleSnapshot"])) return std::nullopt;
  SessionInfo info{*started, std::nullopt, text_of(record["id"])};
  if (ended) {
    info.ended = time_at_most(record["endedAtMs"], now);
    // The end must be after the start and not after now; a zero-length session is refused.
    if (!info.ended || *info.ended <= *started) return std::nullopt;
  } else if (!is_text(record["status"], "recording")) {
    return std::nullopt;
  }
  return info;
}

struct EntryInfo {
  std::string_view id;
  bool daily = false;                 // mode "daily-window"
  std::optional<std::string_view> link;
  std::uint64_t recorded = 0;
};

// An entry's members, the last one or two by its kind.
enum EntryMember { kSchema, kId, kMode, kSession, kRecorded, kZone, kKind, kContent, kUnit };
constexpr std::array<std::string_view, 9> kWeightEntry{"schemaVersion", "id", "mode", "session", "recordedAtMs",
                                                       "timeZone", "kind", "value", "unit"};
constexpr std::array<std::string_view, 8> kNoteEntry{"schemaVersion", "id", "mode", "session",
                                                     "recordedAtMs", "timeZone", "kind", "text"};

std::optional<EntryInfo> validate_log_entry(const Json& entry, std::uint64_t now) {
  const Json* kind = member_named(entry, "kind");
  if (kind == nullptr) return std::nullopt;
  // A note fills only the first eight slots, so m[kUnit] stays null for it.
  std::array<const Json*, kWeightEntry.size()> m{};
  bool content = false;
  if (is_text(*kind, "weight")) {
    if (!exact_members(entry, kWeightEntry, m)) return std::nullopt;
    content = weight_acceptable(*m[kContent], *m[kUnit]);
  } else if (is_text(*kind, "note")) {
    if (!exact_members(entry, kNoteEntry, std::span(m.data(), kNoteEntry.size()))) return std::nullopt;
    content = m[kContent]->is_string() && note_text_acceptable(text_of(*m[kContent]));
  }
  if (!content || !is_integer(*m[kSchema], 2) || !is_id(*m[kId])) return std::nullopt;
  const Json& mode = *m[kMode];
  if (!is_text(mode, "daily-window") && !is_text(mode, "fasting-session")) return std::nullopt;
  const auto recorded = time_at_most(*m[kRecorded], now);
  if (!recorded || *recorded >= kEndOfTimeMs || !is_zone(*m[kZone])) return std::nullopt;
  EntryInfo info{text_of(*m[kId]), is_text(mode, "daily-window"), std::nullopt, *recorded};
  const Json& session = *m[kSession];
  if (!session.is_null()) {
    constexpr std::array<std::string_view, 2> kLink{"kind", "id"};
    std::array<const Json*, 2> link{};
    // The link must be exactly {kind, id}, and its kind must equal the entry's mode, for example
    // {"kind":"daily-window","id":...} under mode "daily-window".
    if (!exact_members(session, kLink, link) || *link[0] != mode || !is_id(*link[1])) return std::nullopt;
    info.link = text_of(*link[1]);
  }
  return info;
}

// At least one of weight and followedPlan must be non-null. The date may not be after today in the
// log's own zone. ids is the document's shared record-identifier set, so a daily log and an entry
// cannot share an id.
bool validate_daily_log(const Json& log, std::uint64_t now, std::unordered_set<std::string_view>& dates,
                        std::unordered_set<std::string_view>& ids) {
  if (!has_exactly(log, {"id", "date", "timeZone", "weight", "followedPlan"})) return false;
  const Json& weight = log["weight"];
  const bool weight_ok =
      weight.is_null() || (has_exactly(weight, {"value", "unit"}) &&
                           weight_acceptable(weight["value"], weight["unit"]));
  if (!is_id(log["id"]) || !is_zone(log["timeZone"]) || !weight_ok) return false;
  const Json& followed = log["followedPlan"];
  if (!followed.is_null() && !followed.is_boolean()) return false;
  if (weight.is_null() && followed.is_null()) return false;
  const auto date = parse_log_date(log["date"]);
  const auto today = local_date_in_zone(now, text_of(log["timeZone"]));
  if (!date || !today || *date > *today) return false;
  // Dates must be unique across all daily logs, whatever their zones.
  return dates.insert(text_of(log["date"])).second && ids.insert(text_of(log["id"])).second;
}

}  // namespace

// Accepts lowercase or uppercase hex in the 8-4-4-4-12 form. The all-zero and all-F identifiers
// pass outright; any other needs version 1 to 8 and variant 8 to B.
bool is_canonical_uuid(std::string_view text) {
  // A log holds three identifiers per record: a table, not a chain of
  // comparisons, reads each digit.
  static constexpr auto kDigit = [] {
    std::array<std::int8_t, 256> digits{};
    digits.fill(-1);
    for (int c = '0'; c <= '9'; ++c) digits[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c) digits[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c) digits[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'A' + 10);
    return digits;
  }();
  // Any byte, including those above 0x7F, indexes the table through unsigned char and gives -1
  // unless it is a hex digit.
  const auto digit = [&](std::size_t at) { return kDigit[static_cast<unsigned char>(text[at])]; };
  if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') return false;
  bool all_zero = true;
  bool all_ones = true;
  for (std::size_t at = 0; at < 36; ++at) {
    if (at == 8 || at == 13 || at == 18 || at == 23) continue;
    const int value = digit(at);
    if (value < 0) return false;
    all_zero = all_zero && value == 0;
    all_ones = all_ones && value == 15;
  }
  if (all_zero || all_ones) return true;
  // The version is the high digit of byte 6, the variant byte 8's.
  const int version = digit(14);
  // For example, "...-4abc-9b12-..." gives version 4 and variant 0x9B, which is accepted; a
  // variant digit of c fails.
  const int variant = digit(19) * 16 + digit(20);
  return variant >= 0x80 && variant <= 0xBF && version >= 1 && version <= 8;
}

bool time_zone_known(std::string_view name) { return is_known_zone(name); }

bool note_text_acceptable(std::string_view text) {
  // ASCII, as most notes are: one byte is one character and one unit.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return !text.empty() && text.size() <= kMaxNoteUnits && !is_trimmed_away(static_cast<char32_t>(text.front())) &&
           !is_trimmed_away(static_cast<char32_t>(text.back()));
  }
  std::size_t at = 0, units = 0;
  std::optional<char32_t> first, last;
  while (at < text.size()) {
    const auto point = next_code_point(text, at);
    // An invalid UTF-8 sequence refuses the note.
    if (!point) return false;
    if (!first) first = point;
    last = point;
    // For example, 1000 characters of four-byte emoji make exactly 2000 units and pass, while one
    // more fails.
    units += *point >= 0x10000 ? 2 : 1;
    if (units > kMaxNoteUnits) return false;
  }
  return first && !is_trimmed_away(*first) && !is_trimmed_away(*last);
}

bool validate_log_document(const Json& document, std::uint64_t now, unsigned expected_version) {
  // Instants at or after kEndOfTimeMs, and versions other than 2 or 3, are refused before the
  // document is looked at.
  if (now >= kEndOfTimeMs || (expected_version != 2 && expected_version != 3)) return false;
  const bool v3 = expected_version == 3;
  if (v3 ? !has_exactly(document, {"schemaVersion", "dailySessions", "fastingSessions", "entries", "dailyLogs"})
         : !has_exactly(document, {"schemaVersion", "dailySessions", "fastingSessions", "entries"})) {
    return false;
  }
  if (!is_integer(document["schemaVersion"], expected_version)) return false;
  const Json& daily = document["dailySessions"];
  const Json& fasting = document["fastingSessions"];
  const Json& entries = document["entries"];
  if (!daily.is_array() || !fasting.is_array() || !entries.is_array()) return false;
  // The session cap counts both lists together, and the entry count is checked against the record
  // cap here.
  if (daily.size() + fasting.size() > kMaxLogSessions || entries.size() > kMaxLogRecords) return false;

  std::vector<SessionInfo> sessions;
  sessions.reserve(daily.size() + fasting.size());
  std::unordered_map<std::string_view, SessionInfo> daily_by_id, fasting_by_id;
  daily_by_id.reserve(daily.size());
  fasting_by_id.reserve(fasting.size());
  for (const Json* list : {&daily, &fasting}) {
    const bool is_daily = list == &daily;
    for (const Json& record : *list) {
      auto info = validate_log_session(record, is_daily, now);
      if (!info) return false;
      (is_daily ? daily_by_id : fasting_by_id).emplace(info->id, *info);
      sessions.push_back(*info);
    }
  }
  std::vector<EntryInfo> entry_infos;
  entry_infos.reserve(entries.size());
  for (const Json& entry : entries) {
    auto info = validate_log_entry(entry, now);
    if (!info) return false;
    entry_infos.push_back(*info);
  }

  // Sorted by start; stable, so sessions with equal starts keep their document order for the check
  // below.
  std::stable_sort(sessions.begin(), sessions.end(),
                   [](const SessionInfo& a, const SessionInfo& b) { return a.started < b.started; });
  std::unordered_set<std::string_view> session_ids;
  session_ids.reserve(sessions.size());
  // Identifiers must be unique across daily and fasting sessions together.
  for (const SessionInfo& session : sessions) {
    if (!session_ids.insert(session.id).second) return false;
  }
  for (std::size_t i = 1; i < sessions.size(); ++i) {
    // Each session but the last by start must have ended no later than the next one starts, so
    // only the latest may still be recording. Touching is allowed: 100–200 then 200–300 passes,
    // while 100–250 then a start at 200 fails.
    if (!sessions[i - 1].ended || *sessions[i - 1].ended > sessions[i].started) return false;
  }

  const Json* logs = nullptr;
  if (v3) {
    logs = &document["dailyLogs"];
    // Daily logs and entries share one record cap.
    if (!logs->is_array() || logs->size() + entries.size() > kMaxLogRecords) return false;
  }
  std::unordered_set<std::string_view> record_ids;
  record_ids.reserve(entries.size() + (logs != nullptr ? logs->size() : 0));
  // Daily logs are added to record_ids first, so an entry reusing a daily log's id fails at the
  // insert below.
  if (logs != nullptr) {
    std::unordered_set<std::string_view> dates;
    dates.reserve(logs->size());
    for (const Json& log : *logs) {
      if (!validate_daily_log(log, now, dates, record_ids)) return false;
    }
  }

  for (const EntryInfo& entry : entry_infos) {
    if (!record_ids.insert(entry.id).second) return false;
    if (!entry.link) continue;
    const auto& by_id = entry.daily ? daily_by_id : fasting_by_id;
    const auto found = by_id.find(*entry.link);
    if (found == by_id.end()) return false;
    const SessionInfo& session = found->second;
    // An entry must fall within its session's span, ends included. A recording session bounds it
    // only from below.
    if (entry.recorded < session.started || (session.ended && entry.recorded > *session.ended)) {
      return false;
    }
  }
  return true;
}

}  // namespace orvane::logging
