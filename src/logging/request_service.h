#pragma once
// The private log's request service: one request of the page's tracker
// against the vault, after the time-gap rule. Three tokens keep a stale page
// from doing harm: the row's revision (every write names the one it last
// saw, else "conflict"), the row's epoch (every lock draws a new one, so a
// key from before it cannot write) and the lease (what the page holds
// instead of the key). The caller holds the vault lock throughout.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "logging/logging_error.h"
#include "logging/logging_reply.h"
#include "logging/private_logging.h"
#include "logging/request_wire.h"

namespace orvane::logging {

// The confirmation "forget" needs: it deletes the log without lease or
// passphrase, for someone who lost the passphrase.
inline constexpr std::string_view kForgetConfirmation = "ZGBQXY HLIYT PVUN";

// How long an exported archive stays ready to be saved to a file.
inline constexpr std::chrono::seconds kPendingExportLifetime{300};

// The request is consumed: its passphrases are wiped when it goes.
Result<LoggingReply> handle_logging_request(LoggingVault& vault, Request request, std::uint64_t now_ms,
                                            std::chrono::nanoseconds now_boot) ORVANE_REQUIRES(vault);

struct StoredDocument {
  std::string revision;
  Json document;
  SecretChars text;  // the document's canonical text, as it was sealed
};

// Writes `document` (schema 3, valid at `now`, pruned here) as the whole
// log under the session's key and epoch, at a new revision.
Result<StoredDocument> save_log_document(LoggingVault& vault, std::string_view expected, WipedJson document,
                                         std::uint64_t now) ORVANE_REQUIRES(vault);

// The row's document under the session's key, pruned; nothing is written.
Result<StoredDocument> load_current_document(LoggingVault& vault, std::string_view expected,
                                             std::uint64_t now) ORVANE_REQUIRES(vault);

// Items of dailySessions, fastingSessions, entries and dailyLogs together.
std::size_t count_log_records(const Json& document);

// Whether a daily or fasting session still has status "recording".
bool has_recording_session(const Json& document);

// Removes the pending export in every case; true when `contents` are its
// text byte for byte and it is younger than kPendingExportLifetime.
bool take_pending_export(LoggingVault& vault, std::string_view contents, std::chrono::nanoseconds now_boot)
    ORVANE_REQUIRES(vault);

}  // namespace orvane::logging
