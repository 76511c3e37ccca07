#pragma once
// The largest private log the benchmarks use: a full 90 days at `now`,
// with 90 ended daily-window sessions, one daily log a day and entries up
// to the 10,000-record limit. Every record lies inside the 90-day window,
// so pruning at `now` (or a minute later) keeps all of it.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "logging/log_dates.h"
#include "support/json.h"

namespace orvane::bench {

inline constexpr std::uint64_t kDayMs = 86'400'000;
inline constexpr char kLogZone[] = "Europe/Paris";

inline std::string record_id(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012x", n, n);
  return text;
}

inline Json full_log(std::uint64_t now) {
  Json d = Json::object();
  d["schemaVersion"] = 3;
  d["dailySessions"] = Json::array();
  d["fastingSessions"] = Json::array();
  d["entries"] = Json::array();
  d["dailyLogs"] = Json::array();
  auto snapshot = *parse_json_strict(
      R"({"schemaVersion":1,"eatingStart":"12:00","eatingEnd":"20:00","timeZonePolicy":"follow-device","enabled":true})");
  // An hour inside the window: the oldest session ends well after the cut.
  const std::uint64_t first = now - 90 * kDayMs + 3'600'000;
  // The newest daily log is today in its zone, the oldest 89 days before.
  const std::chrono::sys_days today = *logging::local_date_in_zone(now, kLogZone);
  for (int day = 0; day < 90; ++day) {
    const std::uint64_t start = first + static_cast<std::uint64_t>(day) * kDayMs;
    Json s = Json::object();
    s["schemaVersion"] = 1;
    s["id"] = record_id(day);
    s["startedAtMs"] = start;
    s["timeZone"] = kLogZone;
    s["scheduleSnapshot"] = snapshot;
    s["status"] = "ended";
    s["endedAtMs"] = start + 8 * 3'600'000;
    d["dailySessions"].push_back(s);
    const std::chrono::year_month_day date{today - std::chrono::days(89 - day)};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    Json log = Json::object();
    log["id"] = record_id(100'000 + day);
    log["date"] = text;
    log["timeZone"] = kLogZone;
    log["weight"] = *parse_json_strict(R"({"value":72.5,"unit":"kg"})");
    log["followedPlan"] = day % 3 != 0;
    d["dailyLogs"].push_back(log);
  }
  for (int i = 0; i < 10'000 - 90; ++i) {
    const int day = i % 90;
    Json e = Json::object();
    e["schemaVersion"] = 2;
    e["id"] = record_id(200'000 + i);
    e["mode"] = "daily-window";
    e["session"] = Json::object({{"kind", "daily-window"}, {"id", record_id(day)}});
    e["recordedAtMs"] = first + static_cast<std::uint64_t>(day) * kDayMs + 60'000 + static_cast<std::uint64_t>(i);
    e["timeZone"] = kLogZone;
    e["kind"] = "note";
    e["text"] = "Broke the fast with lentil soup and bread; felt steady all afternoon. " + std::to_string(i);
    d["entries"].push_back(e);
  }
  return d;
}

}  // namespace orvane::bench
