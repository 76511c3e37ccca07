#pragma once
// Reading and checking the single row of `record_vault` without opening it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "logging/logging_error.h"
#include "support/sqlite.h"

namespace orvane::logging {

inline constexpr std::size_t kSaltBytes = 16;
inline constexpr std::size_t kNonceBytes = 24;
inline constexpr std::size_t kMinCiphertextBytes = 16;
inline constexpr std::size_t kMaxCiphertextBytes = 33'554'448;

struct VaultPayload {
  std::vector<std::uint8_t> ciphertext;  // tag included
  std::vector<std::uint8_t> salt;
  std::vector<std::uint8_t> nonce;
};

struct VaultHeader {
  std::string revision;
  std::string epoch;
  std::optional<VaultPayload> payload;  // none: the row is "off"
};

// "failed" for storage problems, "protected-version" for a layout this
// program does not know, "invalid-data" for a malformed row. The sizes are
// checked before any BLOB is loaded. Only reads; the caller decides on the
// transaction.
Result<VaultHeader> read_vault_header(sqlite::Database& db);

// The header without the payload's bytes, for a look at the revision, the
// epoch or whether there is a log: a full log's payload is megabytes.
struct VaultRowSummary {
  std::string revision;
  std::string epoch;
  bool holds_payload = false;
};

// read_vault_header's checks and answers, the payload's columns checked
// for their kind (a BLOB each) without loading them.
Result<VaultRowSummary> read_vault_summary(sqlite::Database& db);

// The three BLOBs of the row; "failed" when the row is missing or a column
// holds anything but a BLOB. Only read_vault_header calls it, once the sizes
// have been checked.
Result<VaultPayload> read_vault_payload_blobs(sqlite::Database& db);

}  // namespace orvane::logging
