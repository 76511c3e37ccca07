#include "logging/legacy_history.h"

#include "clock/backup.h"
#include "logging/log_archive.h"
#include "logging/log_document.h"
#include "support/clocks.h"

namespace orvane::logging {

Result<Json> legacy_history_document(std::string_view text, std::uint64_t now_ms) {
  // The backup's own rules first: size, envelope, settings, ended sessions.
  if (!clock::validate_backup(text, now_ms)) return fail(LoggingError::InvalidData);
  auto backup = parse_json_strict(text);
  if (!backup || !backup->is_object()) return fail(LoggingError::InvalidData);
  const auto kind = backup->find("kind");
  // A backup of kind "settings" has no history to convert.
  if (kind == backup->end() || *kind != "settings-and-history") return fail(LoggingError::InvalidData);

  Json document = Json::object();
  document["schemaVersion"] = 3;
  document["dailyLogs"] = Json::array();
  document["dailySessions"] = std::move((*backup)["sessions"]);
  document["fastingSessions"] = Json::array();
  document["entries"] = Json::array();
  // Then the log's rules at the same moment: at most 1000 sessions, record
  // identifiers, order without overlap, nothing after now.
  if (!validate_log_document(document, now_ms, 3)) return fail(LoggingError::InvalidData);
  return document;
}

Result<std::string> convert_legacy_history(std::string_view text, std::string_view passphrase) {
  auto document = legacy_history_document(text, now_ms());
  if (!document) return Error{document.error()};
  return write_log_archive(*document, passphrase);
}

}  // namespace orvane::logging
