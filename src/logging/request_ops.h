#pragma once
// The ops of the request service, one function each; only
// handle_logging_request calls them, after the time-gap rule.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "logging/known_row.h"
#include "logging/log_key.h"
#include "logging/logging_error.h"
#include "logging/logging_reply.h"
#include "logging/private_logging.h"
#include "logging/request_wire.h"
#include "support/json.h"
#include "logging/vault_header.h"

namespace orvane::logging::ops {

struct Clocks {
  std::uint64_t now_ms;
  std::chrono::nanoseconds now_boot;
};

Result<LoggingReply> status(LoggingVault& vault) ORVANE_REQUIRES(vault);
Result<LoggingReply> enroll(LoggingVault& vault, Enroll& request, Clocks now) ORVANE_REQUIRES(vault);
Result<LoggingReply> unlock(LoggingVault& vault, Unlock& request, Clocks now) ORVANE_REQUIRES(vault);
Result<LoggingReply> save(LoggingVault& vault, Save& request, Clocks now) ORVANE_REQUIRES(vault);
Result<LoggingReply> erase(LoggingVault& vault, Delete& request, Clocks now) ORVANE_REQUIRES(vault);
Result<LoggingReply> lock(LoggingVault& vault) ORVANE_REQUIRES(vault);
Result<LoggingReply> touch(LoggingVault& vault, Touch& request) ORVANE_REQUIRES(vault);
Result<LoggingReply> forget(LoggingVault& vault, Forget& request) ORVANE_REQUIRES(vault);
Result<LoggingReply> change_secret(LoggingVault& vault, ChangeSecret& request, Clocks now) ORVANE_REQUIRES(vault);
Result<LoggingReply> export_archive(LoggingVault& vault, Export& request, Clocks now) ORVANE_REQUIRES(vault);
Result<LoggingReply> preview_restore(LoggingVault& vault, PreviewRestore& request, Clocks now) ORVANE_REQUIRES(vault);
Result<LoggingReply> restore(LoggingVault& vault, Restore& request, Clocks now) ORVANE_REQUIRES(vault);

// The salt of a row that holds a payload.
inline std::span<const std::uint8_t, kLogSaltBytes> salt_of(const VaultHeader& header) {
  return std::span<const std::uint8_t, kLogSaltBytes>(header.payload->salt.data(), kLogSaltBytes);
}

// A new revision, then a new epoch, in that order; "unavailable" without a
// random source.
struct RowIds {
  std::string revision;
  std::string epoch;
};
Result<RowIds> new_row_ids();

// Inside the caller's transaction: seals `document` for `revision`, writes
// the row at `revision` and `epoch`, and remembers it as written, keeping
// the canonical text it was sealed from for the reply. `canonical_text`,
// when given, is that text already (as opened and left as it was), and is
// sealed instead of writing it again.
struct WrittenLog {
  std::optional<KnownRow> known;
  SecretChars text;
};
Result<WrittenLog> seal_and_write_row(LoggingVault& vault, const Json& document, std::string_view revision,
                                      std::string_view epoch, std::span<const std::uint8_t, kLogSaltBytes> salt,
                                      const LogKey& key, std::uint64_t now_ms,
                                      std::optional<SecretChars> canonical_text = std::nullopt) ORVANE_REQUIRES(vault);

// Inside the caller's transaction: opens the row with `open_key`, prunes
// the log and writes it back at a new revision and epoch, sealed with
// `seal_key` under `seal_salt` (unlock keeps the row's key and salt, a
// passphrase change brings new ones).
struct RewrittenRow {
  RowIds ids;
  Json document;
  SecretChars text;               // the document's canonical text, as it was sealed
  std::optional<KnownRow> known;  // the row as written
};
Result<RewrittenRow> rewrite_row(LoggingVault& vault, const VaultHeader& header, const LogKey& open_key,
                                 std::span<const std::uint8_t, kLogSaltBytes> seal_salt,
                                 const LogKey& seal_key, std::uint64_t now_ms) ORVANE_REQUIRES(vault);

// 16 fresh bytes for a new key; "unavailable" without a random source.
Result<LogSalt> new_salt();

}  // namespace orvane::logging::ops
