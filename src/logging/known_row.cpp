/*
 * Builds and tests a KnownRow, a session's memory of the row it last sealed or opened.
 * remember_row copies the row's revision and payload and records, for each zone, the latest
 * daily-log date; it gives up on any malformed daily log. known_to_read compares the stored header
 * to that memory byte for byte, then asks whether the instant and each zone's local date still
 * allow the log to read without opening it.
 */
#include "logging/known_row.h"

#include <algorithm>

#include "logging/log_dates.h"
#include "logging/log_document.h"

namespace orvane::logging {

std::optional<KnownRow> remember_row(std::string revision, VaultPayload payload, const Json& document,
                                     std::uint64_t now_ms) {
  // Built before the checks so the loop can fill latest_dates in place. Any malformed log answers
  // none instead of a partial memory.
  KnownRow known{std::move(revision), std::move(payload), now_ms, {}};
  if (!document.is_object()) return std::nullopt;
  const auto logs = document.find("dailyLogs");
  if (logs == document.end() || !logs->is_array()) return std::nullopt;
  for (const Json& log : *logs) {
    if (!log.is_object()) return std::nullopt;
    const auto date_member = log.find("date");
    const auto zone_member = log.find("timeZone");
    if (date_member == log.end() || zone_member == log.end() || !zone_member->is_string()) return std::nullopt;
    const auto date = parse_log_date(*date_member);
    if (!date) return std::nullopt;
    const std::string& zone = zone_member->get_ref<const std::string&>();
    // Zones are few, so a linear search is used. Each zone keeps the maximum of its dates, for
    // example 2024-03-08 and 2024-03-10 in one zone leave 2024-03-10.
    auto same = std::find_if(known.latest_dates.begin(), known.latest_dates.end(),
                             [&](const auto& latest) { return latest.first == zone; });
    if (same == known.latest_dates.end()) {
      known.latest_dates.emplace_back(zone, *date);
    } else {
      same->second = std::max(same->second, *date);
    }
  }
  return known;
}

bool known_to_read(const KnownRow& known, const VaultHeader& header, std::uint64_t now_ms) {
  // A missing payload or another revision means the row changed since it was remembered.
  if (!header.payload || header.revision != known.revision) return false;
  const VaultPayload& stored = *header.payload;
  if (stored.salt != known.payload.salt || stored.nonce != known.payload.nonce ||
      stored.ciphertext != known.payload.ciphertext) {
    return false;
  }
  // Every other rule that depends on the instant holds at any later one.
  if (now_ms < known.read_at_ms || now_ms >= kEndOfTimeMs) return false;
  // Each zone's current local date must be no earlier than its latest log date. A log dated
  // 2024-03-10 whose zone now shows 2024-03-09 answers false, and the row is opened in full.
  return std::all_of(known.latest_dates.begin(), known.latest_dates.end(), [&](const auto& latest) {
    const auto today = local_date_in_zone(now_ms, latest.first);
    return today && latest.second <= *today;
  });
}

}  // namespace orvane::logging
