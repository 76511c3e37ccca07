/*
 * Decides whether a settings document may be accepted at a given moment. valid_from_ms runs the
 * checks in order: size, the raw recording/endedAtMs check, the strict typed read, the preferences
 * value rules, the session count, then the history rules. It returns the earliest moment from
 * which all of them pass, and validate_state only compares that moment with now. The history pass
 * sorts the sessions and walks them once, tracking ids, the latest time named and the overlap
 * between neighbours.
 */
#include "clock/validate_state.h"

#include <algorithm>
#include <unordered_set>

#include "support/json_canonical.h"
#include "support/time_zones.h"

namespace orvane::clock {
namespace {

bool is_one_of(std::string_view value, std::initializer_list<std::string_view> allowed) {
  for (std::string_view candidate : allowed) {
    if (value == candidate) return true;
  }
  return false;
}

// Hex digits are accepted in either case.
bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Checks only the layout: hex digits in any case, with hyphens at 8, 13, 18 and 23. The version
// and variant bits are not looked at.
bool is_hyphenated_uuid(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen_place ? text[i] != '-' : !is_hex(text[i])) return false;
  }
  return true;
}

// Only A-Z are folded, by adding 32 to reach a-z; every other byte must match exactly.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A "recording" session must not carry `endedAtMs` at all, not even as null;
// the typed reader cannot tell a null from a missing member, so this looks at
// the raw value first.
bool recording_session_has_end_key(const Json& document) {
  // A document that is not an object, or that has no sessions array, answers false here, leaving
  // such shapes to the typed read.
  if (!document.is_object()) return false;
  const auto sessions = document.find("sessions");
  if (sessions == document.end() || !sessions->is_array()) return false;
  for (const Json& session : *sessions) {
    // Elements that are not objects are skipped for the same reason.
    if (!session.is_object()) continue;
    const auto status = session.find("status");
    if (status != session.end() && status->is_string() &&
        status->get_ref<const std::string&>() == "recording" &&
        session.contains("endedAtMs")) {
      return true;
    }
  }
  return false;
}

bool passes_quiet_rule(const Quiet& quiet) {
  // Start and end must differ, so 22:00 to 22:00 fails even though both times parse.
  return is_hh_mm(quiet.start) && is_hh_mm(quiet.end) && quiet.start != quiet.end;
}

bool passes_preferences_rules(const Preferences& p) {
  if (p.schedule && !passes_schedule_rule(*p.schedule)) return false;
  if (p.last_known_time_zone && !is_known_zone(*p.last_known_time_zone)) return false;
  if (!is_one_of(p.display.time_format, {"12-hour", "24-hour", "system"})) return false;
  if (!is_one_of(p.display.theme, {"dark", "light", "system"})) return false;
  // The range is written negated so that a NaN volume fails too, since every comparison with NaN
  // is false.
  if (!(p.sound.volume >= 0.0 && p.sound.volume <= 1.0)) return false;
  for (const std::string& tone : {p.sound.eating_start_tone, p.sound.fasting_start_tone}) {
    if (!is_one_of(tone, {"soft-bell", "gentle-rise", "gentle-fall"})) return false;
  }
  if (p.sound.quiet_hours && !passes_quiet_rule(*p.sound.quiet_hours)) return false;
  // Reached only after every other preference rule has passed; a document that does not remember
  // settings is never valid.
  return p.storage.remember_settings;
}

// The session rules but those against the present moment, which only need
// the latest time the history names: it is returned (0 for none), or nothing
// when a rule fails.
std::optional<std::uint64_t> latest_time_of_sound_sessions(std::vector<Session>& sessions) {
  // Sorting first places neighbours in time order for the overlap check and decides which session
  // is last. The vector is taken by non-const reference, so the caller's copy is left sorted.
  sort_sessions_by_start(sessions);
  std::unordered_set<std::string_view> ids;
  ids.reserve(sessions.size());
  std::uint64_t latest = 0;
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    const Session& s = sessions[i];
    const bool last = i + 1 == sessions.size();
    if (s.schema_version != 1) return std::nullopt;
    // ids holds views into the session strings, which stay in place because the vector is not
    // changed during the loop. A repeated id fails the whole history.
    if (!is_uuid_text(s.id) || !ids.insert(s.id).second) return std::nullopt;
    if (s.started_at_ms > kLastMs) return std::nullopt;
    latest = std::max(latest, s.started_at_ms);
    if (!is_known_zone(s.time_zone)) return std::nullopt;
    if (!passes_schedule_rule(s.schedule_snapshot)) return std::nullopt;
    if (s.status == "recording") {
      // A recording session may only be the last one, and it may carry no end.
      if (s.ended_at_ms || !last) return std::nullopt;
    } else if (s.status == "ended") {
      if (!s.ended_at_ms) return std::nullopt;
      const std::uint64_t end = *s.ended_at_ms;
      // The end must come strictly after the start: a start of 1000 with an end of 1000 fails.
      if (end <= s.started_at_ms || end > kLastMs) return std::nullopt;
      latest = std::max(latest, end);
      // The next session may not start before this one ends. Starting exactly at the end is
      // allowed, so an end of 5000 followed by a start of 5000 passes.
      if (!last && sessions[i + 1].started_at_ms < end) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  // latest is the largest start or end seen, so a history whose last time is 5000 makes the
  // document valid from 5000 on.
  return latest;
}

}  // namespace

bool passes_schedule_rule(const Schedule& schedule) {
  return schedule.schema_version == 1 && schedule.time_zone_policy == "follow-device" &&
         is_hh_mm(schedule.eating_start) && is_hh_mm(schedule.eating_end) &&
         schedule.eating_start != schedule.eating_end;
}

bool is_uuid_text(std::string_view text) {
  switch (text.size()) {
    case 32:
      for (char c : text) {
        if (!is_hex(c)) return false;
      }
      return true;
    case 36:
      return is_hyphenated_uuid(text);
    case 38:
      return text.front() == '{' && text.back() == '}' && is_hyphenated_uuid(text.substr(1, 36));
    case 45:
      return equals_ignoring_ascii_case(text.substr(0, 9), "urn:uuid:") &&
             is_hyphenated_uuid(text.substr(9));
    default:
      return false;
  }
}

std::optional<std::uint64_t> valid_from_ms(const Json& document) {
  // Measures the compact size with kMaxDocumentBytes as its limit, then runs the shared checks.
  return valid_from_ms(document, compact_json_size(document, kMaxDocumentBytes));
}

std::optional<std::uint64_t> valid_from_ms(const Json& document, std::size_t compact_bytes) {
  if (compact_bytes > kMaxDocumentBytes) return std::nullopt;
  if (recording_session_has_end_key(document)) return std::nullopt;
  auto data = deserialize_data(document);
  if (!data) return std::nullopt;
  if (data->schema_version != 1 || data->preferences.schema_version != 1) return std::nullopt;
  if (!passes_preferences_rules(data->preferences)) return std::nullopt;
  if (data->sessions.size() > kMaxSessions) return std::nullopt;
  // An empty history is valid from 0, that is at every moment, even when history is disabled.
  if (data->sessions.empty()) return 0;
  // Sessions that are present while history is off make the document never valid.
  if (!data->preferences.storage.history_enabled) return std::nullopt;
  return latest_time_of_sound_sessions(data->sessions);
}

bool validate_state(const Json& document, std::uint64_t now_ms) {
  const auto from = valid_from_ms(document);
  // For example, a document whose latest time is 5000 fails at now 4999 and passes at 5000.
  return from && *from <= now_ms;
}

}  // namespace orvane::clock
