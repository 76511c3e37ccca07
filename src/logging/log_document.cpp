#include "logging/log_document.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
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

constexpr std::size_t kMaxNoteUnits = 2000;

bool has_exactly(const Json& value, std::initializer_list<std::string_view> keys) {
  // The reader refuses repeated members, so equal counts and every key
  // present means no other key.
  if (!value.is_object() || value.size() != keys.size()) return false;
  return std::all_of(keys.begin(), keys.end(), [&](std::string_view key) {
    return value.contains(std::string(key));
  });
}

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

std::string_view text_of(const Json& value) {
  return value.is_string() ? std::string_view(value.get_ref<const std::string&>()) : std::string_view();
}

bool is_zone(const Json& value) { return value.is_string() && time_zone_known(text_of(value)); }
bool is_id(const Json& value) { return value.is_string() && is_canonical_uuid(text_of(value)); }

bool weight_acceptable(const Json& value, const Json& unit) {
  auto number = read_number(value);
  if (!number || !std::isfinite(*number) || *number <= 0) return false;
  if (is_text(unit, "kg")) return *number <= 1000;
  if (is_text(unit, "lb")) return *number <= 2205;
  return false;
}

bool is_trimmed_away(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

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

std::optional<SessionInfo> validate_log_session(const Json& record, bool daily, std::uint64_t now) {
  const bool ended = record.is_object() && record.contains("status") && is_text(record["status"], "ended");
  std::vector<std::string_view> keys{"schemaVersion", "id", "startedAtMs", "timeZone", "status"};
  if (daily) keys.push_back("scheduleSnapshot");
  if (ended) keys.push_back("endedAtMs");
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

std::optional<EntryInfo> validate_log_entry(const Json& entry, std::uint64_t now) {
  if (!entry.is_object() || !entry.contains("kind")) return std::nullopt;
  const Json& kind = entry["kind"];
  bool content = false;
  if (is_text(kind, "weight")) {
    if (!has_exactly(entry, {"schemaVersion", "id", "mode", "session", "recordedAtMs", "timeZone",
                             "kind", "value", "unit"})) {
      return std::nullopt;
    }
    content = weight_acceptable(entry["value"], entry["unit"]);
  } else if (is_text(kind, "note")) {
    if (!has_exactly(entry, {"schemaVersion", "id", "mode", "session", "recordedAtMs", "timeZone",
                             "kind", "text"})) {
      return std::nullopt;
    }
    content = entry["text"].is_string() && note_text_acceptable(text_of(entry["text"]));
  }
  if (!content || !is_integer(entry["schemaVersion"], 2) || !is_id(entry["id"])) return std::nullopt;
  const Json& mode = entry["mode"];
  if (!is_text(mode, "daily-window") && !is_text(mode, "fasting-session")) return std::nullopt;
  const auto recorded = time_at_most(entry["recordedAtMs"], now);
  if (!recorded || *recorded >= kEndOfTimeMs || !is_zone(entry["timeZone"])) return std::nullopt;
  EntryInfo info{text_of(entry["id"]), is_text(mode, "daily-window"), std::nullopt, *recorded};
  const Json& session = entry["session"];
  if (!session.is_null()) {
    if (!has_exactly(session, {"kind", "id"}) || session["kind"] != mode || !is_id(session["id"])) {
      return std::nullopt;
    }
    info.link = text_of(session["id"]);
  }
  return info;
}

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
  return dates.insert(text_of(log["date"])).second && ids.insert(text_of(log["id"])).second;
}

}  // namespace

bool is_canonical_uuid(std::string_view text) {
  if (text.size() != 36) return false;
  std::uint8_t bytes[16];
  std::size_t at = 0;
  for (std::size_t i = 0; i < 36; ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
      continue;
    }
    int nibble = -1;
    if (c >= '0' && c <= '9') nibble = c - '0';
    if (c >= 'a' && c <= 'f') nibble = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') nibble = c - 'A' + 10;
    if (nibble < 0) return false;
    if (at % 2 == 0) bytes[at / 2] = static_cast<std::uint8_t>(nibble << 4);
    else bytes[at / 2] |= static_cast<std::uint8_t>(nibble);
    ++at;
  }
  const auto all = [&](std::uint8_t b) { return std::all_of(bytes, bytes + 16, [b](auto x) { return x == b; }); };
  if (all(0x00) || all(0xFF)) return true;
  const unsigned version = bytes[6] >> 4;
  return bytes[8] >= 0x80 && bytes[8] <= 0xBF && version >= 1 && version <= 8;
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
    if (!point) return false;
    if (!first) first = point;
    last = point;
    units += *point >= 0x10000 ? 2 : 1;
    if (units > kMaxNoteUnits) return false;
  }
  return first && !is_trimmed_away(*first) && !is_trimmed_away(*last);
}

bool validate_log_document(const Json& document, std::uint64_t now, unsigned expected_version) {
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

  std::stable_sort(sessions.begin(), sessions.end(),
                   [](const SessionInfo& a, const SessionInfo& b) { return a.started < b.started; });
  std::unordered_set<std::string_view> session_ids;
  session_ids.reserve(sessions.size());
  for (const SessionInfo& session : sessions) {
    if (!session_ids.insert(session.id).second) return false;
  }
  for (std::size_t i = 1; i < sessions.size(); ++i) {
    if (!sessions[i - 1].ended || *sessions[i - 1].ended > sessions[i].started) return false;
  }

  const Json* logs = nullptr;
  if (v3) {
    logs = &document["dailyLogs"];
    if (!logs->is_array() || logs->size() + entries.size() > kMaxLogRecords) return false;
  }
  std::unordered_set<std::string_view> record_ids;
  record_ids.reserve(entries.size() + (logs != nullptr ? logs->size() : 0));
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
    if (entry.recorded < session.started || (session.ended && entry.recorded > *session.ended)) {
      return false;
    }
  }
  return true;
}

}  // namespace orvane::logging
