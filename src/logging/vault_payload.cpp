/*
 * Seals the log document into the vault row's encrypted payload and opens it again. The associated
 * data is the fixed label, then the revision's bytes, then the salt. seal_log_text draws a fresh
 * nonce and encrypts into a buffer sized for the text plus the tag. The document-taking variants
 * serialise first and then call it. Opening checks the salt and nonce sizes, decrypts under the
 * same associated data, and reads the document through read_opened_log, keeping the decrypted text
 * only when read_opened_log reports it canonical.
 */
#include "logging/vault_payload.h"

#include <algorithm>

#include "logging/log_payload.h"
#include "logging/log_serialisation.h"

namespace orvane::logging {

std::vector<std::uint8_t> vault_associated_data(std::string_view revision,
                                                std::span<const std::uint8_t, kLogSaltBytes> salt) {
  // Sized exactly: a 36-character revision gives 65 + 36 + 16 = 117 bytes.
  std::vector<std::uint8_t> data(kVaultContextLabel.size() + revision.size() + salt.size());
  auto at = std::copy(kVaultContextLabel.begin(), kVaultContextLabel.end(), data.begin());
  at = std::copy(revision.begin(), revision.end(), at);
  std::copy(salt.begin(), salt.end(), at);
  return data;
}

Result<SealedDocument> seal_log_text(SecretChars text, std::string_view revision,
                                     std::span<const std::uint8_t, kLogSaltBytes> salt, const LogKey& key,
                                     RandomSource random) {
  // Checked before any buffer is allocated; exactly kMaxVaultPlaintextBytes is accepted.
  if (text.size() > kMaxVaultPlaintextBytes) return fail(LoggingError::InvalidData);
  // The ciphertext leaves room for the tag; the salt is copied; the nonce starts as zero bytes
  // that random fills below.
  SealedPayload sealed{std::vector<std::uint8_t>(text.size() + kTagBytes),
                       std::vector<std::uint8_t>(salt.begin(), salt.end()),
                       std::vector<std::uint8_t>(kNonceBytes)};
  const auto nonce = std::span<std::uint8_t, kNonceBytes>(sealed.nonce.data(), kNonceBytes);
  // Without random bytes nothing is sealed and the answer is "unavailable".
  if (!random(nonce)) return fail(LoggingError::Unavailable);
  auto done = seal_bytes(text, vault_associated_data(revision, salt), nonce, key, sealed.ciphertext);
  if (!done) return Error{done.error()};
  // The text sealed is handed back with the payload, for a reply that sends it.
  return SealedDocument{std::move(sealed), std::move(text)};
}

Result<SealedDocument> seal_log_document_keeping_text(const Json& document, std::string_view revision,
                                                      std::span<const std::uint8_t, kLogSaltBytes> salt,
                                                      const LogKey& key, RandomSource random) {
  auto plaintext = serialise_log_document(document, kMaxVaultPlaintextBytes);
  // Any serialisation failure, including exceeding the size limit, becomes "invalid-data".
  if (!plaintext) return fail(LoggingError::InvalidData);
  return seal_log_text(std::move(*plaintext), revision, salt, key, random);
}

Result<SealedPayload> seal_log_document(const Json& document, std::string_view revision,
                                        std::span<const std::uint8_t, kLogSaltBytes> salt, const LogKey& key,
                                        RandomSource random) {
  auto sealed = seal_log_document_keeping_text(document, revision, salt, key, random);
  if (!sealed) return Error{sealed.error()};
  // The kept text is dropped here; only the payload is returned.
  return std::move(sealed->payload);
}

Result<OpenedLog> open_vault_payload_keeping_text(const VaultHeader& header, const LogKey& key, std::uint64_t now) {
  // A row without payload answers "locked".
  if (!header.payload) return fail(LoggingError::Locked);
  const VaultPayload& payload = *header.payload;
  // read_vault_header lets no other sizes through; a header built elsewhere
  // is refused rather than trusted.
  if (payload.salt.size() != kLogSaltBytes || payload.nonce.size() != kNonceBytes) {
    return fail(LoggingError::InvalidData);
  }
  const auto salt = std::span<const std::uint8_t, kLogSaltBytes>(payload.salt.data(), kLogSaltBytes);
  // Built from the header's revision, so a payload placed under another revision fails to open.
  auto plaintext = open_bytes(payload.ciphertext, vault_associated_data(header.revision, salt),
                              std::span<const std::uint8_t, kNonceBytes>(payload.nonce.data(), kNonceBytes), key);
  if (!plaintext) return Error{plaintext.error()};
  auto opened = read_opened_log(*plaintext, std::nullopt, now);
  if (!opened) return Error{opened.error()};
  OpenedLog log{std::move(opened->document), std::nullopt};
  // The plaintext is kept only when it matches the document's canonical text; otherwise
  // canonical_text stays empty.
  if (opened->plaintext_is_canonical) log.canonical_text = std::move(*plaintext);
  return log;
}

Result<Json> open_vault_payload(const VaultHeader& header, const LogKey& key, std::uint64_t now) {
  auto opened = open_vault_payload_keeping_text(header, key, now);
  if (!opened) return Error{opened.error()};
  // Keeps only the document; any kept text is dropped.
  return std::move(opened->document);
}

}  // namespace orvane::logging
