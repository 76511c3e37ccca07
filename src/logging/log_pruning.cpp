/*
 * Applies the 90-day retention to a log document in place and migrates schema-2 documents to
 * schema 3. Pruning first filters daily logs by their own zone's date. It then filters each
 * session list by end time, collecting the keys of the sessions that survive. Only after that does
 * it filter entries, which need those keys. Removed records have their strings wiped before they
 * are freed.
 */
#include "logging/log_pruning.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "logging/log_dates.h"
#include "logging/log_document.h"

namespace orvane::logging {
namespace {

// A pruned record is zeroed before it is freed: it may be a note's text.
template <class Keep>
bool keep_only(Json& list, Keep keep) {
  auto& items = list.get_ref<Json::array_t&>();
  std::size_t kept = 0;
  for (Json& item : items) {
    if (!keep(item)) {
      wipe_json_strings(item);
    } else {
      // Survivors are compacted toward the front in one pass; the address check skips moving an
      // item onto itself while nothing before it has been removed.
      if (&items[kept] != &item) items[kept] = std::move(item);
      ++kept;
    }
  }
  const bool removed = kept != items.size();
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(kept), items.end());
  return removed;
}

// (mode, session id) as one text; the mode letters cannot start an id.
std::string survivor_key(bool daily, const std::string& id) { return (daily ? "d:" : "f:") + id; }

bool keep_entry_after_pruning(std::uint64_t cut_off, const std::unordered_set<std::string>& survivors,
                              const Json& entry) {
  const Json& session = entry["session"];
  // An entry with no session is judged by its own time: recorded exactly at the cut-off it goes,
  // and one millisecond later it stays.
  if (session.is_null()) return entry["recordedAtMs"].get<std::uint64_t>() > cut_off;
  const bool daily = entry["mode"].get_ref<const std::string&>() == "daily-window";
  // A linked entry stays only when its session survived in the list its mode names.
  return survivors.contains(survivor_key(daily, session["id"].get<std::string>()));
}

}  // namespace

bool prune_log_document(Json& document, std::uint64_t now) {
  // Before 90 days after the epoch nothing can have left the window, and the subtraction below
  // would wrap.
  if (now < kRetentionMs) return false;
  const std::uint64_t cut_off = now - kRetentionMs;
  bool removed = false;
  if (document.contains("dailyLogs")) {
    removed |= keep_only(document["dailyLogs"], [&](const Json& log) {
      const auto date = parse_log_date(log["date"]);
      const auto today = local_date_in_zone(now, log["timeZone"].get_ref<const std::string&>());
      // A log dated 89 days before its zone's today stays and one dated 90 days before goes; an
      // unreadable date or zone removes the log.
      return date && today && *date > *today - std::chrono::days(kRetentionDays);
    });
  }
  std::unordered_set<std::string> survivors;
  for (const bool daily : {true, false}) {
    Json& sessions = document[daily ? "dailySessions" : "fastingSessions"];
    removed |= keep_only(sessions, [&](const Json& session) {
      // A session still recording has no endedAtMs and always stays, so its entries stay too.
      return !session.contains("endedAtMs") || session["endedAtMs"].get<std::uint64_t>() > cut_off;
    });
    // Keys are gathered after filtering, so only kept sessions can hold entries.
    for (const Json& session : sessions) survivors.insert(survivor_key(daily, session["id"].get<std::string>()));
  }
  removed |= keep_only(document["entries"],
                       [&](const Json& entry) { return keep_entry_after_pruning(cut_off, survivors, entry); });
  return removed;
}

std::optional<Json> migrate_log_document(WipedJson tree, std::uint64_t now) {
  Json& document = tree.value;
  if (document.is_object() && document.contains("schemaVersion") && document["schemaVersion"].is_number_integer() &&
      document["schemaVersion"].get<std::int64_t>() == 2 && validate_log_document(document, now, 2)) {
    // A new object with room for the new member: growing the old one would
    // copy its records and free the copies unwiped.
    Json migrated = Json::object();
    auto& members = migrated.get_ref<Json::object_t&>();
    members.reserve(document.size() + 1);
    for (auto& [name, value] : document.items()) members.emplace(name, std::move(value));
    document = std::move(migrated);
    // schemaVersion already exists and is overwritten; dailyLogs is the one added member the
    // reserve made room for.
    document["schemaVersion"] = std::uint64_t{3};
    document["dailyLogs"] = Json::array();
  }
  // Both paths end in the schema-3 check: a migrated document must pass it, and one that arrived
  // as schema 3 is checked here for the first time.
  if (!validate_log_document(document, now, 3)) return std::nullopt;
  return std::move(document);
}

}  // namespace orvane::logging
