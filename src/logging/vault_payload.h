#pragma once
// Sealing the log document into the vault row and opening it again. The
// associated data binds a payload to the row's revision and salt, so a
// payload opens only under the revision it was sealed for.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "logging/log_key.h"
#include "logging/logging_error.h"
#include "logging/vault_header.h"
#include "support/json.h"
#include "support/random.h"
#include "support/secret_memory.h"

namespace orvane::logging {

// Vault name, format, payload version and key-derivation parameters, each
// ended by a NUL: 65 bytes that can never change, or no row would open.
inline constexpr std::string_view kVaultContextLabel{
    "orvane-records\0format=1\0payload=v1\0argon2id,v=19,m=65536,t=3,p=1\0", 65};
inline constexpr std::size_t kMaxVaultPlaintextBytes = 33'554'432;

// Salt, nonce and ciphertext (tag included), as the row stores them.
using SealedPayload = VaultPayload;

// The label, the revision's bytes and the 16 salt bytes.
std::vector<std::uint8_t> vault_associated_data(std::string_view revision,
                                                std::span<const std::uint8_t, kLogSaltBytes> salt);

// The document as canonical JSON under a fresh nonce. "invalid-data" when
// it cannot be serialised or exceeds 32 MiB, "unavailable" without random
// bytes, "failed" when the cipher reports an error.
Result<SealedPayload> seal_log_document(const Json& document, std::string_view revision,
                                        std::span<const std::uint8_t, kLogSaltBytes> salt, const LogKey& key,
                                        RandomSource random = fill_random);

// A sealed payload with the canonical text it was sealed from: a reply that
// carries the document sends that text instead of writing it again.
struct SealedDocument {
  SealedPayload payload;
  SecretChars text;
};
// seal_log_document, keeping the text.
Result<SealedDocument> seal_log_document_keeping_text(const Json& document, std::string_view revision,
                                                      std::span<const std::uint8_t, kLogSaltBytes> salt,
                                                      const LogKey& key, RandomSource random = fill_random);

// seal_log_document for a document whose canonical text the caller holds
// already: `text` itself is sealed. "invalid-data" when it exceeds 32 MiB.
Result<SealedDocument> seal_log_text(SecretChars text, std::string_view revision,
                                     std::span<const std::uint8_t, kLogSaltBytes> salt, const LogKey& key,
                                     RandomSource random = fill_random);

// The document at schema 3: "locked" for a row without payload,
// "authentication" for a wrong key or an altered row, "protected-version"
// for a document newer than schema 3, "invalid-data" for anything else that
// does not read and migrate at `now`.
Result<Json> open_vault_payload(const VaultHeader& header, const LogKey& key, std::uint64_t now);

// open_vault_payload's document, with the decrypted text when that text is
// the document's canonical text (as sealing stored it, and no migration
// changed the document), for sealing the document again as it stands.
struct OpenedLog {
  Json document;
  std::optional<SecretChars> canonical_text;
};
Result<OpenedLog> open_vault_payload_keeping_text(const VaultHeader& header, const LogKey& key, std::uint64_t now);

}  // namespace orvane::logging
