#include "clock/backup.h"

#include "clock/validate_state.h"
#include "support/bounded_file.h"
#include "support/clocks.h"
#include "support/json.h"
#include "support/json_record.h"
#include "support/secret_memory.h"
#include "support/utf8.h"

namespace orvane::clock {
namespace {

constexpr std::uint64_t kFirstMsOf2100 = 4'102'444'800'000;

// The settings document a backup stands for, or null when the envelope's own
// rules already fail.
Json embedded_document(const Json& envelope, std::uint64_t now_ms, std::uint64_t& created_at) {
  RecordReader record(envelope, {"kind", "format", "settings", "sessions", "createdAtMs", "schemaVersion"});
  if (!record.ok()) return nullptr;
  if (record.text("format") != "orvane-backup") return nullptr;
  if (record.u64("schemaVersion") != 1) return nullptr;
  created_at = record.u64("createdAtMs");
  if (!record.ok() || created_at > now_ms || created_at >= kFirstMsOf2100) return nullptr;
  const std::string kind = record.text("kind");
  const bool history = kind == "settings-and-history";
  if (!history && !(kind == "settings" && !record.has("sessions"))) return nullptr;

  RecordReader settings(record.any("settings"), {"schedule", "lastKnownTimeZone", "display", "sound"});
  for (const char* name : {"schedule", "lastKnownTimeZone", "display", "sound"}) (void)settings.any(name);
  if (!settings.ok() || !record.ok()) return nullptr;

  Json preferences = record.any("settings");
  preferences["schemaVersion"] = 1;
  preferences["storage"] = Json{{"rememberSettings", true}, {"historyEnabled", history}};

  Json sessions = Json::array();
  if (history) {
    sessions = record.any("sessions");
    if (!sessions.is_array()) return nullptr;
    for (const Json& session : sessions) {
      if (!session.is_object()) return nullptr;
      const auto status = session.find("status");
      if (status == session.end() || *status != "ended") return nullptr;
    }
  }
  Json document = Json::object();
  document["schemaVersion"] = 1;
  document["preferences"] = std::move(preferences);
  document["sessions"] = std::move(sessions);
  return document;
}

}  // namespace

bool validate_backup(std::string_view text, std::uint64_t now_ms) {
  if (text.size() > kMaxBackupBytes) return false;
  auto envelope = parse_json_strict(text);
  if (!envelope || !envelope->is_object()) return false;
  std::uint64_t created_at = 0;
  const Json document = embedded_document(*envelope, now_ms, created_at);
  return !document.is_null() && validate_state(document, created_at);
}

bool validate_backup(std::string_view text) { return validate_backup(text, now_ms()); }

Result<std::string, ClockError> backup_file_text(std::string bytes) {
  // The size first: an oversized file was never read whole, so its bytes
  // say nothing about the rest of it.
  const bool too_large = bytes.size() > kMaxBackupBytes;
  if (too_large || !is_valid_utf8(bytes)) {
    // A refused file may still be a private history; it goes unread.
    wipe_text(bytes);
    return fail(too_large ? ClockError::TooLarge : ClockError::InvalidData);
  }
  return bytes;
}

Result<std::string, ClockError> read_backup_file(const std::string& path) {
  auto bytes = read_bounded_file(path, kMaxBackupBytes + 1);
  // Unopenable or unreadable alike: what the file holds is unknown, so it
  // is not called invalid.
  if (!bytes) return fail(ClockError::Failed);
  return backup_file_text(std::move(*bytes));
}

}  // namespace orvane::clock
