#pragma once
// The unlocked state of the vault as requests and locks change it: the two
// replies, the lease, the session, and `lock_vault`, which ends it all and
// rotates the row's epoch so no key from before the lock can write again.

#include <string_view>

#include "logging/logging_error.h"
#include "logging/logging_reply.h"
#include "logging/private_logging.h"

namespace orvane::logging {

// "off" or "locked" from the row's header, records and lease null; the
// header's error otherwise.
Result<LoggingReply> vault_status_reply(LoggingVault& vault) ORVANE_REQUIRES(vault);

// "unlocked" with `document` and its canonical `text` when the request has
// it (empty: the reply writes it from the document); with `new_lease` a
// fresh lease replaces the old one first ("unavailable", and the session
// ended, when none can be drawn).
Result<LoggingReply> unlocked_reply(LoggingVault& vault, std::string revision, Json document,
                                    bool new_lease, SecretChars text = {}) ORVANE_REQUIRES(vault);

// Ends preview, lease and session at once (the pending export stays), then
// draws a new epoch for the row and answers the status reply. A failure
// after the first step leaves the row's epoch as it was, the unlocked state
// still ended.
Result<LoggingReply> lock_vault(LoggingVault& vault) ORVANE_REQUIRES(vault);

void end_session(LoggingVault& vault) ORVANE_REQUIRES(vault);

// "locked" unless the vault holds a lease equal to `lease` byte for byte.
Result<void> check_lease(const LoggingVault& vault, std::string_view lease) ORVANE_REQUIRES(vault);

}  // namespace orvane::logging
