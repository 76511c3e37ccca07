/*
 * Runs one decoded request against a held vault: handle_logging_request first applies the time-gap
 * rule, locking the vault when it fires, then dispatches by request type to one op. Most ops first
 * drop the pending preview, export or lease they make stale, then go through with_checked_row,
 * which applies the listed row checks and runs a callback for the read or write. Callbacks only
 * fill locals; the session and known row are set on the vault after the checked call succeeds.
 * Each write draws a new revision, and enroll, unlock and emptying also draw a new epoch, so a key
 * from an earlier epoch no longer matches the row.
 */
#include "logging/request_service.h"

#include <utility>
#include <variant>

#include "logging/checked_row.h"
#include "logging/log_document.h"
#include "logging/log_pruning.h"
#include "logging/record_id.h"
#include "logging/request_ops.h"
#include "logging/time_gap.h"
#include "logging/vault_payload.h"
#include "logging/vault_row.h"
#include "logging/vault_state.h"
#include "support/random.h"

namespace orvane::logging {
namespace ops {
namespace {

// Schema 3 with its four record arrays empty; enroll validates it before sealing it as the first
// log.
Json empty_log_document() {
  Json document = Json::object();
  document["schemaVersion"] = 3;
  document["dailyLogs"] = Json::array();
  document["dailySessions"] = Json::array();
  document["fastingSessions"] = Json::array();
  document["entries"] = Json::array();
  return document;
}

// The row back to "off" at a new revision and epoch, once `checks` passed.
Result<LoggingReply> empty_the_row(LoggingVault& vault, std::initializer_list<RowCheck> checks,
                                   const RowExpectation& against) ORVANE_REQUIRES(vault) {
  // Runs only after every check in `checks` passed, inside with_checked_row's write access.
  const auto empty = [&]() ORVANE_REQUIRES(vault) -> Result<void> {
    auto ids = new_row_ids();
    if (!ids) return Error{ids.error()};
    return write_vault_off(vault.connection, ids->revision, ids->epoch);
  };
  auto emptied = with_checked_row(vault, RowAccess::write, checks, against, empty);
  if (!emptied) return Error{emptied.error()};
  // The reply is the status of the emptied vault, not the log that was there.
  return vault_status_reply(vault);
}

}  // namespace

// If the revision cannot be drawn, no epoch is drawn.
Result<RowIds> new_row_ids() {
  auto revision = new_record_id();
  if (!revision) return Error{revision.error()};
  auto epoch = new_record_id();
  if (!epoch) return Error{epoch.error()};
  return RowIds{std::move(*revision), std::move(*epoch)};
}

Result<WrittenLog> seal_and_write_row(LoggingVault& vault, const Json& document, std::string_view revision,
                                      std::string_view epoch, std::span<const std::uint8_t, kLogSaltBytes> salt,
                                      const LogKey& key, std::uint64_t now_ms,
                                      std::optional<SecretChars> canonical_text) {
  // With the opened text, sealing reuses it untouched; otherwise the document is serialized here.
  // Either way `sealed->text` is kept for the reply.
  auto sealed = canonical_text ? seal_log_text(std::move(*canonical_text), revision, salt, key)
                               : seal_log_document_keeping_text(document, revision, salt, key);
  if (!sealed) return Error{sealed.error()};
  if (auto row = write_vault_row(vault.connection, revision, epoch, sealed->payload); !row) return Error{row.error()};
  // Reached only after the row was written, so a failed write leaves nothing remembered as
  // written.
  auto known = remember_row(std::string(revision), std::move(sealed->payload), document, now_ms);
  return WrittenLog{std::move(known), std::move(sealed->text)};
}

Result<RewrittenRow> rewrite_row(LoggingVault& vault, const VaultHeader& header, const LogKey& open_key,
                                 std::span<const std::uint8_t, kLogSaltBytes> seal_salt,
                                 const LogKey& seal_key, std::uint64_t now_ms) {
  auto opened = open_vault_payload_keeping_text(header, open_key, now_ms);
  if (!opened) return Error{opened.error()};
  WipedJson document = std::move(opened->document);
  // A log that pruning left as it was is sealed again from the text it was opened from.
  std::optional<SecretChars> text = std::move(opened->canonical_text);
  // Pruning returned true, so it changed the log: the opened text no longer matches it and is
  // dropped, and the document is serialized again when sealed.
  if (prune_log_document(document.value, now_ms)) text.reset();
  auto ids = new_row_ids();
  if (!ids) return Error{ids.error()};
  auto written = seal_and_write_row(vault, document.value, ids->revision, ids->epoch, seal_salt, seal_key, now_ms,
                                    std::move(text));
  if (!written) return Error{written.error()};
  return RewrittenRow{std::move(*ids), std::move(document.value), std::move(written->text), std::move(written->known)};
}

Result<LogSalt> new_salt() {
  LogSalt salt{};
  // Only fill_random is asked here; a failure answers "unavailable".
  if (!fill_random(salt)) return fail(LoggingError::Unavailable);
  return salt;
}

Result<LoggingReply> status(LoggingVault& vault) { return vault_status_reply(vault); }

// Preview and export are dropped before the consent check, so even a denied enroll loses them;
// lease and session go only once consent is given.
Result<LoggingReply> enroll(LoggingVault& vault, Enroll& request, Clocks now) {
  vault.preview.reset();
  vault.pending_export.reset();
  if (!request.consent) return fail(LoggingError::Denied);
  vault.lease.reset();
  end_session(vault);
  auto salt = new_salt();
  if (!salt) return Error{salt.error()};
  auto key = derive_log_key(as_text(request.secret), *salt);
  if (!key) return Error{key.error()};
  Json document = empty_log_document();
  if (!validate_log_document(document, now.now_ms, 3)) return fail(LoggingError::InvalidData);

  std::string epoch;
  std::string revision;
  SecretChars text;
  std::optional<KnownRow> known;
  // A log that exists already is a conflict.
  auto written = with_checked_row(vault, RowAccess::write, {RowCheck::expected, RowCheck::no_payload},
                                  {request.expected}, [&]() ORVANE_REQUIRES(vault) -> Result<void> {
    auto ids = new_row_ids();
    if (!ids) return Error{ids.error()};
    auto written = seal_and_write_row(vault, document, ids->revision, ids->epoch, *salt, *key, now.now_ms);
    if (!written) return Error{written.error()};
    revision = std::move(ids->revision);
    epoch = std::move(ids->epoch);
    known = std::move(written->known);
    text = std::move(written->text);
    return {};
  });
  if (!written) return Error{written.error()};
  // The session is set only after the row was written; a failed enroll leaves the vault locked, as
  // end_session already ran.
  vault.session = UnlockedSession{std::move(epoch), std::move(*key), std::move(known)};
  return unlocked_reply(vault, std::move(revision), std::move(document), true, std::move(text));
}

Result<LoggingReply> unlock(LoggingVault& vault, Unlock& request, Clocks now) {
  vault.preview.reset();
  vault.lease.reset();
  // The session ends before the passphrase is tried, so a wrong passphrase leaves the vault
  // locked.
  end_session(vault);
  // A stale page learns so before any key is derived.
  if (auto fresh = with_checked_row(vault, RowAccess::read, {RowCheck::expected}, {request.expected}); !fresh) {
    return Error{fresh.error()};
  }
  std::optional<LogKey> key;
  std::string epoch;
  std::string revision;
  Json document;
  SecretChars text;
  std::optional<KnownRow> known;
  // The key is derived from the stored row's salt and both opens and reseals it, so unlock keeps
  // key and salt but moves the row to a new revision and epoch.
  auto written = with_checked_row(vault, RowAccess::write, {RowCheck::payload}, {},
                                  [&](VaultHeader& header) ORVANE_REQUIRES(vault) -> Result<void> {
    auto derived = derive_log_key(as_text(request.secret), salt_of(header));
    if (!derived) return Error{derived.error()};
    auto rewritten = rewrite_row(vault, header, *derived, salt_of(header), *derived, now.now_ms);
    if (!rewritten) return Error{rewritten.error()};
    key = std::move(*derived);
    revision = std::move(rewritten->ids.revision);
    epoch = std::move(rewritten->ids.epoch);
    document = std::move(rewritten->document);
    text = std::move(rewritten->text);
    known = std::move(rewritten->known);
    return {};
  });
  if (!written) return Error{written.error()};
  vault.session = UnlockedSession{std::move(epoch), std::move(*key), std::move(known)};
  return unlocked_reply(vault, std::move(revision), std::move(document), true, std::move(text));
}

Result<LoggingReply> save(LoggingVault& vault, Save& request, Clocks now) {
  vault.preview.reset();
  // The preview is dropped even when the lease check then fails.
  if (auto leased = check_lease(vault, request.lease); !leased) return Error{leased.error()};
  auto stored = save_log_document(vault, request.expected, std::move(request.records), now.now_ms);
  if (!stored) return Error{stored.error()};
  return unlocked_reply(vault, std::move(stored->revision), std::move(stored->document), false,
                        std::move(stored->text));
}

Result<LoggingReply> erase(LoggingVault& vault, Delete& request, Clocks now) {
  vault.preview.reset();
  vault.pending_export.reset();
  if (auto leased = check_lease(vault, request.lease); !leased) return Error{leased.error()};
  vault.lease.reset();
  // From here on the vault has no session, whatever the outcome.
  std::optional<UnlockedSession> taken = std::move(vault.session);
  vault.session.reset();
  // A row with a log is emptied only by a key of its epoch that opens it.
  auto reply = empty_the_row(vault, {RowCheck::expected, RowCheck::key_when_payload},
                             {request.expected, &taken, now.now_ms});
  // Runs on success and failure alike, after the reply is made.
  forget_unlocked_session(taken);
  return reply;
}

Result<LoggingReply> lock(LoggingVault& vault) { return lock_vault(vault); }

// Checks the lease and answers the status; nothing is reset or written.
Result<LoggingReply> touch(LoggingVault& vault, Touch& request) {
  if (auto leased = check_lease(vault, request.lease); !leased) return Error{leased.error()};
  return vault_status_reply(vault);
}

Result<LoggingReply> forget(LoggingVault& vault, Forget& request) {
  vault.preview.reset();
  vault.lease.reset();
  vault.pending_export.reset();
  // The lease, preview and export are already dropped, so even a wrong confirmation clears them;
  // the session ends only once it matches.
  if (request.confirmation != kForgetConfirmation) return fail(LoggingError::Denied);
  end_session(vault);
  return empty_the_row(vault, {RowCheck::expected}, {request.expected});
}

}  // namespace ops

Result<StoredDocument> save_log_document(LoggingVault& vault, std::string_view expected, WipedJson document,
                                         std::uint64_t now) {
  // Without a session there is no key to seal with: "locked".
  if (!vault.session) return fail(LoggingError::Locked);
  if (!validate_log_document(document.value, now, 3)) return fail(LoggingError::InvalidData);
  // Pruned after validation, so what is sealed and returned is the pruned log.
  prune_log_document(document.value, now);
  std::string revision;
  SecretChars text;
  std::optional<KnownRow> known;
  // The stored log must open with the session's key before it is replaced.
  auto written = with_checked_row(
      vault, RowAccess::write, {RowCheck::payload, RowCheck::epoch, RowCheck::expected, RowCheck::opens},
      {expected, nullptr, now}, [&](VaultHeader& header) ORVANE_REQUIRES(vault) -> Result<void> {
    // Only the revision is new; the epoch stays the session's and the salt the row's, so the
    // session key keeps working.
    auto next = new_record_id();
    if (!next) return Error{next.error()};
    auto written = ops::seal_and_write_row(vault, document.value, *next, vault.session->epoch, ops::salt_of(header),
                                           vault.session->key, now);
    if (!written) return Error{written.error()};
    revision = std::move(*next);
    known = std::move(written->known);
    text = std::move(written->text);
    return {};
  });
  if (!written) return Error{written.error()};
  // The known row moves to the written revision only after the transaction succeeded.
  vault.session->known_row = std::move(known);
  return StoredDocument{std::move(revision), std::move(document.value), std::move(text)};
}

Result<StoredDocument> load_current_document(LoggingVault& vault, std::string_view expected,
                                             std::uint64_t now) {
  if (!vault.session) return fail(LoggingError::Locked);
  std::optional<StoredDocument> current;
  auto read = with_checked_row(vault, RowAccess::read, {RowCheck::epoch, RowCheck::expected}, {expected},
                               [&](VaultHeader& header) ORVANE_REQUIRES(vault) -> Result<void> {
    auto opened = open_vault_payload(header, vault.session->key, now);
    if (!opened) return Error{opened.error()};
    // Pruning here changes only the returned copy; the row keeps what was stored, and the
    // canonical text is left empty.
    prune_log_document(*opened, now);
    current = StoredDocument{std::move(header.revision), std::move(*opened), {}};
    return {};
  });
  if (!read) return Error{read.error()};
  return std::move(*current);
}

Result<LoggingReply> handle_logging_request(LoggingVault& vault, Request request, std::uint64_t now_ms,
                                            std::chrono::nanoseconds now_boot) {
  // The gap check also receives whether a lease is held.
  if (check_time_gap(vault, ClockReading{now_boot, now_ms}, vault.lease.has_value())) {
    (void)lock_vault(vault);  // the request goes on against the locked vault
  }
  const ops::Clocks now{now_ms, now_boot};
  // Unchecked inside: clang 14 fails on a lock named on a generic lambda.
  // The vault is held for the whole visit, as this function requires.
  return std::visit(
      [&](auto& op) ORVANE_NO_LOCK_CHECK -> Result<LoggingReply> {
        using Op = std::decay_t<decltype(op)>;
        // Status is served before any other branch; whatever type none of the branches names falls
        // to the final else and is handled as restore.
        if constexpr (std::is_same_v<Op, Status>) return ops::status(vault);
        else if constexpr (std::is_same_v<Op, Enroll>) return ops::enroll(vault, op, now);
        else if constexpr (std::is_same_v<Op, Unlock>) return ops::unlock(vault, op, now);
        else if constexpr (std::is_same_v<Op, Save>) return ops::save(vault, op, now);
        else if constexpr (std::is_same_v<Op, Delete>) return ops::erase(vault, op, now);
        else if constexpr (std::is_same_v<Op, Lock>) return ops::lock(vault);
        else if constexpr (std::is_same_v<Op, Touch>) return ops::touch(vault, op);
        else if constexpr (std::is_same_v<Op, ChangeSecret>) return ops::change_secret(vault, op, now);
        else if constexpr (std::is_same_v<Op, Forget>) return ops::forget(vault, op);
        else if constexpr (std::is_same_v<Op, Export>) return ops::export_archive(vault, op, now);
        else if constexpr (std::is_same_v<Op, PreviewRestore>) return ops::preview_restore(vault, op, now);
        else return ops::restore(vault, op, now);
      },
      request);
}

}  // namespace orvane::logging
