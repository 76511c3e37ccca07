/*
 * Wraps libsodium's XChaCha20-Poly1305 for sealing and opening a log document's text, and turns an
 * opened text into a schema-3 document. read_opened_log parses strictly, reads schemaVersion,
 * checks it against what the container stated, then hands the tree to migrate_log_document, which
 * validates it. read_opened_document takes the same path and drops the canonical flag.
 */
#include "logging/log_payload.h"

#include <sodium.h>

#include <string_view>

#include "logging/log_pruning.h"
#include "support/json_record.h"

namespace orvane::logging {

Result<void> seal_bytes(std::span<const char> plaintext, std::span<const std::uint8_t> associated,
                        std::span<const std::uint8_t, kNonceBytes> nonce, const LogKey& key,
                        std::span<std::uint8_t> out) {
  // The caller must size `out` exactly: for 100 bytes of plaintext it must be 116, or nothing is
  // written.
  if (!crypto_ready() || out.size() != plaintext.size() + kTagBytes) return fail(LoggingError::Failed);
  unsigned long long written = 0;
  if (crypto_aead_xchacha20poly1305_ietf_encrypt(
          out.data(), &written, reinterpret_cast<const unsigned char*>(plaintext.data()), plaintext.size(),
          associated.data(), associated.size(), nullptr, nonce.data(), key.data()) != 0 ||
      written != out.size()) {
    return fail(LoggingError::Failed);
  }
  return {};
}

Result<SecretChars> open_bytes(std::span<const std::uint8_t> sealed, std::span<const std::uint8_t> associated,
                               std::span<const std::uint8_t, kNonceBytes> nonce, const LogKey& key) {
  // A text shorter than a tag cannot be sealed data, so it counts as a failed check; this also
  // keeps the subtraction below from wrapping.
  if (sealed.size() < kTagBytes) return fail(LoggingError::Authentication);
  if (!crypto_ready()) return fail(LoggingError::Failed);
  // The cipher adds only the tag, so the plaintext is exactly the sealed size less 16 bytes.
  SecretChars plaintext(sealed.size() - kTagBytes);
  unsigned long long length = 0;
  auto* out = reinterpret_cast<unsigned char*>(plaintext.data());
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(out, &length, nullptr, sealed.data(), sealed.size(),
                                                 associated.data(), associated.size(), nonce.data(),
                                                 key.data()) != 0) {
    return fail(LoggingError::Authentication);
  }
  return plaintext;
}

Result<OpenedDocument> read_opened_log(const SecretChars& plaintext, std::optional<std::uint64_t> stated_version,
                                       std::uint64_t now) {
  auto document = parse_json_strict_noting_form(as_text(plaintext));
  if (!document) return fail(LoggingError::InvalidData);
  // Decrypted records: zeroed if they are refused here.
  WipedJson tree = std::move(document->value);
  std::optional<std::uint64_t> version;
  if (tree.value.is_object() && tree.value.contains("schemaVersion")) {
    // A schemaVersion that is not an unsigned integer leaves `version` empty, and the migration's
    // validation then judges the document.
    if (auto number = read_u64(tree.value["schemaVersion"])) version = *number;
  }
  if (version && *version > 3) return fail(LoggingError::ProtectedVersion);
  // When a container states 3 and the text lacks schemaVersion, it fails here, because an empty
  // version never equals a stated one.
  if (stated_version && version != stated_version) return fail(LoggingError::InvalidData);
  // Only a schema-2 document is changed by its migration.
  const bool unchanged = version == 3;
  auto migrated = migrate_log_document(std::move(tree), now);
  if (!migrated) return fail(LoggingError::InvalidData);
  return OpenedDocument{std::move(*migrated), document->canonical && unchanged};
}

Result<Json> read_opened_document(const SecretChars& plaintext, std::optional<std::uint64_t> stated_version,
                                  std::uint64_t now) {
  auto opened = read_opened_log(plaintext, stated_version, now);
  if (!opened) return Error{opened.error()};
  return std::move(opened->document);
}

}  // namespace orvane::logging
