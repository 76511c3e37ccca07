/*
 * Builds private-log JSON documents for the tests: sessions, entries, links between them, daily
 * logs and whole documents. Each builder fixes the schema version, a UTC zone and an object shape,
 * so a test sets only the fields it probes. weight starts from a note and swaps its text for a
 * value and unit. A document starts from empty_document and has sessions and entries pushed into
 * its arrays. Times are plain millisecond counts, which the tests place relative to kNow.
 */
#pragma once
// Small builders of private-log documents for the tests.

#include <cstdint>
#include <optional>
#include <string>

#include "support/json.h"

namespace orvane::logging::testing {

// The tests' "now": 2024-05-31T10:00:00Z.
inline constexpr std::uint64_t kNow = 1'717'149'600'000;
// Accepted by the passphrase rule, which log_key_test shows needs at least twelve characters, so
// enrolment and unlocking with it succeed.
inline constexpr char kPassphrase[] = "correct horse battery staple";

// Dereferences the parse result without checking it, so it is only for texts a test knows to be
// valid JSON.
inline Json parse(std::string_view text) { return *parse_json_strict(text); }

inline std::string id_of(int n, char version = '4') {
  char text[40];
  // Formats n as eight hex digits, with version as the first character of the third group;
  // id_of(1) gives "00000001-0000-4000-8000-000000000000". The 40-byte buffer holds those 36
  // characters and the terminating NUL.
  std::snprintf(text, sizeof text, "%08x-0000-%c000-8000-000000000000", n, version);
  return text;
}

inline Json snapshot() {
  return parse(R"({"schemaVersion":1,"eatingStart":"12:00","eatingEnd":"20:00",
                   "timeZonePolicy":"follow-device","enabled":true})");
}

// An ended session when `ended` is set, else a recording one.
inline Json session(bool daily, const std::string& id, std::uint64_t started,
                    std::optional<std::uint64_t> ended) {
  Json s = Json::object();
  s["schemaVersion"] = 1;
  s["id"] = id;
  s["startedAtMs"] = started;
  s["timeZone"] = "UTC";
  // Only daily sessions carry the schedule snapshot; fasting sessions leave the member out
  // entirely.
  if (daily) s["scheduleSnapshot"] = snapshot();
  // A session with no end is "recording" and has no endedAtMs member at all, rather than a null
  // one.
  s["status"] = ended ? "ended" : "recording";
  if (ended) s["endedAtMs"] = *ended;
  return s;
}

inline Json link(const std::string& mode, const std::string& id) {
  Json l = Json::object();
  l["kind"] = mode;
  l["id"] = id;
  return l;
}

inline Json note(const std::string& id, std::uint64_t at, const std::string& text = "ate well",
                 const std::string& mode = "daily-window", Json session = nullptr) {
  Json e = Json::object();
  e["schemaVersion"] = 2;
  e["id"] = id;
  e["mode"] = mode;
  e["session"] = std::move(session);
  e["recordedAtMs"] = at;
  e["timeZone"] = "UTC";
  e["kind"] = "note";
  e["text"] = text;
  return e;
}

inline Json weight(const std::string& id, std::uint64_t at, Json value, const std::string& unit = "kg") {
  // Built from a default note, so it is an unlinked "daily-window" entry; the text member is
  // removed before the weight fields are added.
  Json e = note(id, at);
  e.erase("text");
  e["kind"] = "weight";
  e["value"] = std::move(value);
  e["unit"] = unit;
  return e;
}

inline Json daily_log(const std::string& id, const std::string& date, const std::string& zone = "UTC",
                      Json weight = nullptr, Json followed = true) {
  Json l = Json::object();
  l["id"] = id;
  l["date"] = date;
  l["timeZone"] = zone;
  l["weight"] = std::move(weight);
  l["followedPlan"] = std::move(followed);
  return l;
}

inline Json empty_document(int version = 3) {
  Json d = Json::object();
  d["schemaVersion"] = version;
  d["dailySessions"] = Json::array();
  d["fastingSessions"] = Json::array();
  d["entries"] = Json::array();
  // A schema 2 document has no dailyLogs member at all; migration to schema 3 is what adds the
  // empty array.
  if (version == 3) d["dailyLogs"] = Json::array();
  return d;
}

}  // namespace orvane::logging::testing
