#pragma once
// Every statement that writes the vault row, and the one transaction pattern
// they run in: "BEGIN IMMEDIATE", read and check, write, "COMMIT"; any
// failure rolls back and leaves the row as it was.

#include <functional>
#include <string_view>

#include "logging/logging_error.h"
#include "logging/vault_payload.h"
#include "support/sqlite.h"

namespace orvane::logging {

// Runs `body` between "BEGIN IMMEDIATE" and "COMMIT". "failed" when either
// cannot run; the body's own error is answered as it is. Either way a
// transaction left open is rolled back.
Result<void> in_immediate_transaction(sqlite::Database& db, const std::function<Result<void>()>& body);

// A new payload: enrolment, unlock, save, restore, passphrase change.
Result<void> write_vault_row(sqlite::Database& db, std::string_view revision, std::string_view epoch,
                             const SealedPayload& payload);

// A lock: only the epoch changes.
Result<void> write_vault_epoch(sqlite::Database& db, std::string_view epoch);

// Delete and forget: the row goes back to "off".
Result<void> write_vault_off(sqlite::Database& db, std::string_view revision, std::string_view epoch);

}  // namespace orvane::logging
