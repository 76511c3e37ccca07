#pragma once
// The clock's settings document and its strict readers. The readers apply
// only the member, presence and kind rules; the value rules are
// validate_state's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/json.h"
#include "support/result.h"

namespace orvane::clock {

struct Schedule {
  std::uint8_t schema_version = 0;
  std::string eating_start;
  std::string eating_end;
  std::string time_zone_policy;
  bool enabled = false;
};

struct Display {
  std::string time_format;
  std::string theme;
};

struct Quiet {
  std::string start;
  std::string end;
};

struct Sound {
  bool enabled = false;
  double volume = 0;
  std::string eating_start_tone;
  std::string fasting_start_tone;
  std::optional<Quiet> quiet_hours;
};

// The document's `storage` member.
struct Choices {
  bool remember_settings = false;
  bool history_enabled = false;
};

struct Preferences {
  std::uint8_t schema_version = 0;
  std::optional<Schedule> schedule;
  std::optional<std::string> last_known_time_zone;
  Display display;
  Sound sound;
  Choices storage;
};

struct Session {
  std::uint8_t schema_version = 0;
  std::string id;
  std::uint64_t started_at_ms = 0;
  std::string time_zone;
  Schedule schedule_snapshot;
  std::string status;
  std::optional<std::uint64_t> ended_at_ms;
};

struct Data {
  std::uint8_t schema_version = 0;
  Preferences preferences;
  std::vector<Session> sessions;
};

Result<Schedule> deserialize_schedule(const Json& value);
Result<Display> deserialize_display(const Json& value);
Result<Quiet> deserialize_quiet(const Json& value);
Result<Sound> deserialize_sound(const Json& value);
Result<Choices> deserialize_choices(const Json& value);
Result<Preferences> deserialize_preferences(const Json& value);
Result<std::vector<Session>> deserialize_sessions(const Json& value);
Result<Data> deserialize_data(const Json& value);

// "HH:MM" with the hour 00-23 and the minute 00-59, exactly five bytes.
bool is_hh_mm(std::string_view text);

// Ascending by start, stable: sessions that start together keep their order.
void sort_sessions_by_start(std::vector<Session>& sessions);

}  // namespace orvane::clock
