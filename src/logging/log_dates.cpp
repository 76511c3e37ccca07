/*
 * Parses daily-log date texts and finds the local date of an instant in a named zone, as sys_days
 * values. The parser accepts only the exact ten-character form within the log's year range. The
 * zone lookup goes through the date library and keeps its exceptions inside.
 */
#include "logging/log_dates.h"

#include <date/tz.h>

#include "support/time_zones.h"

namespace orvane::logging {
namespace {

// Any non-digit refuses the text. The callers pass at most four characters, so the value cannot
// overflow.
std::optional<unsigned> digits(std::string_view text) {
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

}  // namespace

std::optional<std::chrono::sys_days> parse_log_date_text(std::string_view text) {
  // Fixed widths and zero padding are exactly the texts %Y-%m-%d writes.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  // Compared as text, which orders dates correctly only because the width and the dash positions
  // were checked first.
  if (text < "1970-01-01" || text > "2099-12-31") return std::nullopt;
  const auto year = digits(text.substr(0, 4));
  const auto month = digits(text.substr(5, 2));
  const auto day = digits(text.substr(8, 2));
  if (!year || !month || !day) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(static_cast<int>(*year)),
                                         std::chrono::month(*month), std::chrono::day(*day)};
  // Catches dates such as 2024-02-30 or month 13 that pass the range and digit checks.
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days(date);
}

std::optional<std::chrono::sys_days> parse_log_date(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  return parse_log_date_text(value.get_ref<const std::string&>());
}

std::optional<std::chrono::sys_days> local_date_in_zone(std::uint64_t now_ms, std::string_view zone) {
  if (!is_known_zone(zone)) return std::nullopt;
  // The date library reports a zone it cannot load by throwing; that stays here.
  try {
    const date::time_zone* tz = date::locate_zone(zone);
    // Milliseconds are truncated to whole seconds, and the local time is floored to its day. For
    // example, instant 0 in a zone five hours behind UTC gives 1969-12-31.
    const date::sys_seconds instant{std::chrono::seconds(now_ms / 1000)};
    const auto local = date::floor<date::days>(tz->to_local(instant));
    return std::chrono::sys_days(std::chrono::days(local.time_since_epoch().count()));
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace orvane::logging
