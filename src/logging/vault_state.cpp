/*
 * Builds the vault's replies and keeps its in-memory unlocked state: lease, preview and session.
 * The status reply is read from the row's summary. The unlocked reply may draw a new lease, and if
 * it cannot, it ends the session so no unlocked state stays without a lease. lock_vault clears
 * memory first, then rotates the epoch inside with_checked_row with write access.
 */
#include "logging/vault_state.h"

#include "logging/checked_row.h"
#include "logging/record_id.h"
#include "logging/vault_row.h"

namespace orvane::logging {

Result<LoggingReply> vault_status_reply(LoggingVault& vault) {
  auto header = read_vault_summary(vault.connection);
  if (!header) return Error{header.error()};
  // holds_payload alone decides between "locked" and "off". Every other field stays empty.
  return LoggingReply{header->holds_payload ? "locked" : "off", std::move(header->revision), std::nullopt, {},
                      std::nullopt, std::nullopt, std::nullopt};
}

Result<LoggingReply> unlocked_reply(LoggingVault& vault, std::string revision, Json document,
                                    bool new_lease, SecretChars text) {
  if (new_lease) {
    auto lease = new_random_token();
    if (!lease) {
      // An unlocked vault the page cannot reach is only a risk.
      vault.lease.reset();
      end_session(vault);
      return Error{lease.error()};
    }
    // Without new_lease, the reply carries whatever lease is already held, which may be none.
    vault.lease = std::move(*lease);
  }
  return LoggingReply{"unlocked", std::move(revision), std::move(document), std::move(text), vault.lease,
                      std::nullopt, std::nullopt};
}

void end_session(LoggingVault& vault) { forget_unlocked_session(vault.session); }

Result<LoggingReply> lock_vault(LoggingVault& vault) {
  vault.preview.reset();
  vault.lease.reset();
  end_session(vault);
  auto rotated = with_checked_row(vault, RowAccess::write, {}, {}, [&]() ORVANE_REQUIRES(vault) -> Result<void> {
    // A fresh record id becomes the epoch. Failing to draw one returns before anything is written.
    auto epoch = new_record_id();
    if (!epoch) return Error{epoch.error()};
    return write_vault_epoch(vault.connection, *epoch);
  });
  if (!rotated) return Error{rotated.error()};
  return vault_status_reply(vault);
}

Result<void> check_lease(const LoggingVault& vault, std::string_view lease) {
  // With no lease held, every value is refused, an empty one included.
  if (!vault.lease || *vault.lease != lease) return fail(LoggingError::Locked);
  return {};
}

}  // namespace orvane::logging
