// The ops that move the log under another key, or out of the vault and back:
// "change-secret", "export", "preview-restore" and "restore".

#include <algorithm>

#include "logging/checked_row.h"
#include "logging/log_archive.h"
#include "logging/log_pruning.h"
#include "logging/record_id.h"
#include "logging/request_ops.h"
#include "logging/request_service.h"
#include "logging/vault_payload.h"
#include "logging/vault_row.h"
#include "logging/vault_state.h"

namespace orvane::logging {
namespace {

// Size of the named array member. A missing member, or one of another kind, counts as 0, so the
// counts below never fail.
std::size_t items(const Json& document, const char* member) {
  auto found = document.find(member);
  return found != document.end() && found->is_array() ? found->size() : 0;
}

// True when any element of the named array has the string status "recording"; statuses of other
// kinds are ignored.
bool any_recording(const Json& document, const char* member) {
  auto found = document.find(member);
  if (found == document.end() || !found->is_array()) return false;
  for (const Json& session : *found) {
    auto status = session.find("status");
    if (status != session.end() && status->is_string() && *status == "recording") return true;
  }
  return false;
}

}  // namespace

// Total of the four arrays a log document may carry. preview_restore counts before and after
// pruning to learn how many records expired.
std::size_t count_log_records(const Json& document) {
  return items(document, "dailySessions") + items(document, "fastingSessions") +
         items(document, "entries") + items(document, "dailyLogs");
}

bool has_recording_session(const Json& document) {
  return any_recording(document, "dailySessions") || any_recording(document, "fastingSessions");
}

// A one-shot check that `contents` is the archive the last export produced, and that it is still
// fresh.
bool take_pending_export(LoggingVault& vault, std::string_view contents, std::chrono::nanoseconds now_boot) {
  std::optional<PendingExport> pending = std::move(vault.pending_export);
  // Moving from an optional leaves it engaged with a moved-from value, so this reset is what
  // clears it. Every call consumes the pending export, whether it matches or not.
  vault.pending_export.reset();
  // The comparison is exact: a single changed byte counts as a mismatch.
  if (!pending || pending->text != contents) return false;
  // A clock reading before the export's counts as no time passed.
  const auto age = std::max(now_boot - pending->time, std::chrono::nanoseconds(0));
  // The age is measured on the boot clock, and the bound is strict: an age equal to
  // kPendingExportLifetime fails.
  return age < kPendingExportLifetime;
}

namespace ops {

// Re-keys the log under a new passphrase. The new salt and key are made before the row is touched,
// so a failure there leaves both the row and the session as they were.
Result<LoggingReply> change_secret(LoggingVault& vault, ChangeSecret& request, Clocks now) {
  if (auto leased = check_lease(vault, request.lease); !leased) return Error{leased.error()};
  // Any pending restore preview is dropped first, whether or not the change succeeds.
  vault.preview.reset();
  // A locked vault is refused before any salt is made or key derived.
  if (!vault.session) return fail(LoggingError::Locked);
  auto new_salt_bytes = new_salt();
  if (!new_salt_bytes) return Error{new_salt_bytes.error()};
  auto new_key = derive_log_key(as_text(request.secret), *new_salt_bytes);
  if (!new_key) return Error{new_key.error()};

  std::string epoch;
  std::string revision;
  Json document;
  SecretChars text;
  std::optional<KnownRow> known;
  auto written = with_checked_row(vault, RowAccess::write, {RowCheck::epoch, RowCheck::expected, RowCheck::payload},
                                  {request.expected}, [&](VaultHeader& header) ORVANE_REQUIRES(vault) -> Result<void> {
    // The current passphrase itself must open the row, not the session's key.
    auto old_key = derive_log_key(as_text(request.old), salt_of(header));
    if (!old_key) return Error{old_key.error()};
    // rewrite_row reads the row with the old key and writes it under the new salt and key. Its
    // results are moved into the locals so they outlive the callback.
    auto rewritten = rewrite_row(vault, header, *old_key, *new_salt_bytes, *new_key, now.now_ms);
    if (!rewritten) return Error{rewritten.error()};
    revision = std::move(rewritten->ids.revision);
    epoch = std::move(rewritten->ids.epoch);
    document = std::move(rewritten->document);
    text = std::move(rewritten->text);
    known = std::move(rewritten->known);
    return {};
  });
  // On failure the session still holds the old key and epoch.
  if (!written) return Error{written.error()};
  // The old key is wiped.
  vault.session = UnlockedSession{std::move(epoch), std::move(*new_key), std::move(known)};
  return unlocked_reply(vault, std::move(revision), std::move(document), true, std::move(text));
}

// Encrypts the current document under the request's passphrase. It remembers the archive text with
// its boot time so that take_pending_export can later match a save to this export.
Result<LoggingReply> export_archive(LoggingVault& vault, Export& request, Clocks now) {
  if (auto leased = check_lease(vault, request.lease); !leased) return Error{leased.error()};
  auto current = load_current_document(vault, request.expected, now.now_ms);
  if (!current) return Error{current.error()};
  auto archive = write_log_archive(current->document, as_text(request.secret));
  if (!archive) {
    // On failure the loaded document is wiped here; on success it moves into the reply instead.
    wipe_json_strings(current->document);
    return Error{archive.error()};
  }
  // Set before the reply is built, so a failing unlocked_reply still leaves the export pending.
  vault.pending_export = PendingExport{*archive, now.now_boot};
  auto reply = unlocked_reply(vault, std::move(current->revision), std::move(current->document), false);
  if (reply) reply->backup = std::move(*archive);
  return reply;
}

// Opens an archive and keeps its pruned document for a later restore, storing nothing. The current
// document is loaded first, so a stale expected revision fails before the archive is read.
Result<LoggingReply> preview_restore(LoggingVault& vault, PreviewRestore& request, Clocks now) {
  if (auto leased = check_lease(vault, request.lease); !leased) return Error{leased.error()};
  // Dropped at the start, so a failed preview never leaves an older one usable.
  vault.preview.reset();
  auto current = load_current_document(vault, request.expected, now.now_ms);
  if (!current) return Error{current.error()};
  auto archive = read_log_archive(request.backup);
  if (!archive) return Error{archive.error()};
  auto opened = open_log_archive(*archive, as_text(request.secret), now.now_ms);
  if (!opened) return Error{opened.error()};
  // Kept aside for the restore, and zeroed whenever it is dropped.
  WipedJson kept = std::move(*opened);
  Json* restored = &kept.value;
  // Counting before prune_log_document makes expired the difference: 40 records before and 35
  // after gives 5.
  const std::size_t before = count_log_records(*restored);
  prune_log_document(*restored, now.now_ms);
  auto token = new_random_token();
  if (!token) return Error{token.error()};

  RestorePreview preview;
  preview.token = *token;
  // Sessions and entries are counted after pruning, so they describe what a restore would store.
  preview.sessions = items(*restored, "dailySessions") + items(*restored, "fastingSessions");
  preview.entries = items(*restored, "entries") + items(*restored, "dailyLogs");
  preview.expired = before - count_log_records(*restored);
  preview.active = has_recording_session(*restored);
  // The token, the expected revision and the document are held together, and restore accepts only
  // this exact pair.
  vault.preview = PendingPreview{std::move(*token), request.expected, std::move(kept)};

  auto reply = unlocked_reply(vault, std::move(current->revision), std::move(current->document), false);
  if (reply) reply->preview = std::move(preview);
  return reply;
}

// Applies the last preview. It is taken out first, so one preview serves at most one restore
// attempt, whether that attempt succeeds or not.
Result<LoggingReply> restore(LoggingVault& vault, Restore& request, Clocks now) {
  if (auto leased = check_lease(vault, request.lease); !leased) return Error{leased.error()};
  std::optional<PendingPreview> preview = std::move(vault.preview);
  vault.preview.reset();
  if (!preview) return fail(LoggingError::Conflict);
  // A wrong token, or a revision other than the one previewed, is a Conflict. Since the preview is
  // already gone, a new preview is needed.
  if (request.token != preview->token || request.expected != preview->revision) return fail(LoggingError::Conflict);
  // The kept document moves into the save, together with the revision the preview was made
  // against.
  auto stored = save_log_document(vault, request.expected, std::move(preview->document), now.now_ms);
  if (!stored) return Error{stored.error()};
  return unlocked_reply(vault, std::move(stored->revision), std::move(stored->document), true,
                        std::move(stored->text));
}

}  // namespace ops
}  // namespace orvane::logging
