#pragma once
// What the vault payload and the archive share: XChaCha20-Poly1305 over a
// log document's text, and reading an opened text back into a document.

#include <cstdint>
#include <optional>
#include <span>

#include "logging/log_key.h"
#include "logging/logging_error.h"
#include "logging/vault_header.h"
#include "support/json.h"
#include "support/secret_memory.h"

namespace orvane::logging {

inline constexpr std::size_t kTagBytes = 16;

// Encrypts `plaintext` into `out` (its size plus the tag); "failed" when
// libsodium cannot.
Result<void> seal_bytes(std::span<const char> plaintext, std::span<const std::uint8_t> associated,
                        std::span<const std::uint8_t, kNonceBytes> nonce, const LogKey& key,
                        std::span<std::uint8_t> out);

// The plaintext, in wiped memory; "authentication" when the tag does not verify.
Result<SecretChars> open_bytes(std::span<const std::uint8_t> sealed, std::span<const std::uint8_t> associated,
                               std::span<const std::uint8_t, kNonceBytes> nonce, const LogKey& key);

// The opened text as a schema-3 document at `now`: "protected-version" for a
// schemaVersion above 3, "invalid-data" for text that is not JSON, a version
// other than `stated_version` (when the container states one) or a document
// that does not migrate.
Result<Json> read_opened_document(const SecretChars& plaintext, std::optional<std::uint64_t> stated_version,
                                  std::uint64_t now);

// read_opened_document's document, and whether `plaintext` is its canonical
// text as it stands: stored canonically, at schema 3, so migration left it
// as it was. Sealing that document again can then seal the plaintext.
struct OpenedDocument {
  Json document;
  bool plaintext_is_canonical = false;
};
Result<OpenedDocument> read_opened_log(const SecretChars& plaintext, std::optional<std::uint64_t> stated_version,
                                       std::uint64_t now);

}  // namespace orvane::logging
