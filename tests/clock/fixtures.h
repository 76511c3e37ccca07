#pragma once
// Shared fixtures of the clock tests: a valid settings document, sessions,
// and a temporary data folder.

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "support/json.h"

namespace orvane::clock::testing {

// The tests' "now".
inline constexpr std::uint64_t kNow = 1'700'000'000'000;

inline Json parse(const std::string& text) {
  auto parsed = parse_json_strict(text);
  return parsed.ok() ? *parsed : Json("unparsable test text");
}

inline Json valid_document() {
  return parse(R"({
    "schemaVersion": 1,
    "preferences": {
      "schemaVersion": 1,
      "schedule": {"schemaVersion": 1, "eatingStart": "12:00", "eatingEnd": "20:00",
                   "timeZonePolicy": "follow-device", "enabled": true},
      "lastKnownTimeZone": "Europe/Paris",
      "display": {"timeFormat": "system", "theme": "system"},
      "sound": {"enabled": false, "volume": 0.5, "eatingStartTone": "soft-bell",
                "fastingStartTone": "gentle-rise", "quietHours": null},
      "storage": {"rememberSettings": true, "historyEnabled": false}
    },
    "sessions": []
  })");
}

inline Json schedule_json() {
  return parse(R"({"schemaVersion":1,"eatingStart":"12:00","eatingEnd":"20:00",)"
               R"("timeZonePolicy":"follow-device","enabled":true})");
}

inline std::string uuid_for(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "%08x-0000-4000-8000-000000000000", n);
  return text;
}

inline Json ended_session(int n, std::uint64_t start, std::uint64_t end) {
  Json s = Json::object();
  s["schemaVersion"] = 1;
  s["id"] = uuid_for(n);
  s["startedAtMs"] = start;
  s["timeZone"] = "UTC";
  s["scheduleSnapshot"] = schedule_json();
  s["status"] = "ended";
  s["endedAtMs"] = end;
  return s;
}

inline Json recording_session(int n, std::uint64_t start) {
  Json s = ended_session(n, start, 0);
  s.erase("endedAtMs");
  s["status"] = "recording";
  return s;
}

inline Json with_sessions(Json document, Json sessions) {
  document["preferences"]["storage"]["historyEnabled"] = true;
  document["sessions"] = std::move(sessions);
  return document;
}

// The bytes of a picture a person may pick instead of a backup: a PNG's
// signature and header chunk, then pixel-like bytes of every value, `size`
// in all. Small ones are readable but not UTF-8.
inline std::string png_like_bytes(std::size_t size) {
  std::string bytes("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
  for (std::size_t i = bytes.size(); i < size; ++i) bytes.push_back(static_cast<char>(i * 37 % 256));
  bytes.resize(size);
  return bytes;
}

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-clock-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string str() const { return path.string(); }
};

}  // namespace orvane::clock::testing
