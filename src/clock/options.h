#pragma once
// The three desktop switches, as held in memory and as stored in the
// `desktop_options` row of clock.sqlite.

#include <string>
#include <string_view>

#include "clock/clock_error.h"
#include "support/json.h"
#include "support/result.h"
#include "support/sqlite.h"

namespace orvane::clock {

struct Options {
  bool background = false;
  bool notifications = false;
  bool autostart = false;

  bool operator==(const Options&) const = default;
};

// {"background":…,"notifications":…,"autostart":…}, always in this order.
Json options_to_json(const Options& options);
std::string serialize_options(const Options& options);

// Strict: an object with exactly the three booleans, each once, or an array
// of three booleans in the order background, notifications, autostart.
Result<Options> read_options(const Json& value);
// A whole text: one such value, only white space after it.
Result<Options> parse_options_text(std::string_view text);

// The stored row; anything missing or unreadable gives all three false.
Options load_options(sqlite::Database& db);
// One upsert in autocommit mode.
Result<void, ClockError> store_options(sqlite::Database& db, const Options& options);

}  // namespace orvane::clock
