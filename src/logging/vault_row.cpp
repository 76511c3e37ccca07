/*
 * Writes the single record_vault row (id 1) through prepared statements, and wraps a caller's work
 * in one immediate transaction. Each writer prepares its UPDATE and binds its parameters by
 * number. It counts as done only when the step reports Done. A failed prepare or bind answers
 * "failed" without stepping. The writers begin no transaction of their own.
 */
#include "logging/vault_row.h"

namespace orvane::logging {
namespace {

Result<void> done(sqlite::Statement& statement) {
  // Anything other than Done counts as a failure, including a step that yields a row.
  if (statement.step() != sqlite::Step::Done) return fail(LoggingError::Failed);
  return {};
}

}  // namespace

Result<void> in_immediate_transaction(sqlite::Database& db, const std::function<Result<void>()>& body) {
  if (!db.exec("BEGIN IMMEDIATE")) {
    // The rollback is asked for before answering, so a failed BEGIN leaves nothing open on this
    // connection.
    db.rollback_if_open();
    return fail(LoggingError::Failed);
  }
  auto outcome = body();
  // COMMIT is tried only after the body succeeded. A COMMIT that fails turns the success into
  // "failed", so the next line rolls back.
  if (outcome && !db.exec("COMMIT")) outcome = fail(LoggingError::Failed);
  // Covers both a body error and a failed COMMIT. The body's own error value is returned
  // unchanged.
  if (!outcome) db.rollback_if_open();
  return outcome;
}

Result<void> write_vault_row(sqlite::Database& db, std::string_view revision, std::string_view epoch,
                             const SealedPayload& payload) {
  auto update = db.prepare(
      "UPDATE record_vault SET revision=?1, epoch=?2, salt=?3, nonce=?4, ciphertext=?5 WHERE id=1");
  // The checks stop at the first failure. Parameters 1 to 5 bind in order: text for revision and
  // epoch, blobs for salt, nonce and ciphertext.
  if (!update || !update->bind_text(1, revision) || !update->bind_text(2, epoch) ||
      !update->bind_blob(3, payload.salt) || !update->bind_blob(4, payload.nonce) ||
      !update->bind_blob(5, payload.ciphertext)) {
    return fail(LoggingError::Failed);
  }
  return done(*update);
}

Result<void> write_vault_epoch(sqlite::Database& db, std::string_view epoch) {
  auto update = db.prepare("UPDATE record_vault SET epoch=?1 WHERE id=1");
  if (!update || !update->bind_text(1, epoch)) return fail(LoggingError::Failed);
  return done(*update);
}

Result<void> write_vault_off(sqlite::Database& db, std::string_view revision, std::string_view epoch) {
  auto update = db.prepare(
      "UPDATE record_vault SET revision=?1, epoch=?2, salt=NULL, nonce=NULL, ciphertext=NULL WHERE id=1");
  if (!update || !update->bind_text(1, revision) || !update->bind_text(2, epoch)) return fail(LoggingError::Failed);
  return done(*update);
}

}  // namespace orvane::logging
