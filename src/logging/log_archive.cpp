/*
 * Seals a log document into the archive layout and reads it back. write_log_archive serialises the
 * document, lays out the prefix, fills the salt and nonce, derives the key and encrypts into the
 * same buffer before encoding it as base64. read_log_archive and check_log_archive_bytes check
 * size and header bytes only. The two open functions repeat that check, then decrypt with the
 * prefix as associated data and hand the plaintext and schema byte to read_opened_document.
 */
#include "logging/log_archive.h"

#include <sodium.h>

#include <algorithm>
#include <array>

#include "logging/log_payload.h"
#include "logging/log_serialisation.h"
#include "support/base64.h"

namespace orvane::logging {
namespace {

constexpr std::array<std::uint8_t, 8> kMagic{'O', 'R', 'V', 'N', 'L', 'O', 'G', 0x00};
// The salt follows the three version bytes, and the nonce follows the 16-byte salt (11 + 16 = 27).
// The prefix ends at 27 + 24 = 51.
constexpr std::size_t kSaltAt = 11;
constexpr std::size_t kNonceAt = 27;
constexpr std::uint8_t kFormat = 0x01;
constexpr std::uint8_t kParameters = 0x01;

// Only an integer schemaVersion equal to 2 gives 0x02. Anything else, a missing member included,
// is labelled 0x03.
std::uint8_t schema_byte(const Json& document) {
  const bool two = document.is_object() && document.contains("schemaVersion") &&
                   document["schemaVersion"].is_number_integer() &&
                   document["schemaVersion"].get<std::int64_t>() == 2;
  return two ? 0x02 : 0x03;
}

}  // namespace

Result<std::string> write_log_archive(const Json& document, std::string_view passphrase,
                                      RandomSource random) {
  auto plaintext = serialise_log_document(document, kMaxArchivePlaintextBytes);
  if (!plaintext) return fail(LoggingError::InvalidData);
  // Prefix, ciphertext and tag in one buffer. For example, a 100-byte plaintext gives 51 + 100 +
  // 16 = 167 bytes.
  std::vector<std::uint8_t> archive(kArchivePrefixBytes + plaintext->size() + crypto_aead_xchacha20poly1305_ietf_ABYTES);
  std::copy(kMagic.begin(), kMagic.end(), archive.begin());
  archive[8] = kFormat;
  archive[9] = schema_byte(document);
  archive[10] = kParameters;
  // Views into the buffer itself, so the random bytes land in the prefix that is then
  // authenticated.
  const auto salt = std::span(archive).subspan<kSaltAt, kLogSaltBytes>();
  const auto nonce = std::span(archive).subspan<kNonceAt, kNonceBytes>();
  if (!random(salt) || !random(nonce)) return fail(LoggingError::Unavailable);
  auto key = derive_log_key(passphrase, salt);
  if (!key) return Error{key.error()};
  // The whole prefix, salt and nonce included, is the associated data, so all its bytes must be
  // final before sealing. The output goes right after the prefix.
  auto sealed = seal_bytes(*plaintext, std::span(archive).first(kArchivePrefixBytes), nonce, *key,
                           std::span(archive).subspan(kArchivePrefixBytes));
  if (!sealed) return Error{sealed.error()};
  return encode_base64(archive);
}

Result<void> check_log_archive_bytes(std::span<const std::uint8_t> archive) {
  // 67 bytes is the prefix plus the tag, which is an archive with empty ciphertext.
  if (archive.size() < kMinArchiveBytes || archive.size() > kMaxArchiveBytes) return fail(LoggingError::InvalidData);
  if (!std::equal(kMagic.begin(), kMagic.end(), archive.begin())) return fail(LoggingError::InvalidData);
  // A good magic with unknown version bytes answers "protected-version" rather than
  // "invalid-data".
  if (archive[8] != kFormat || (archive[9] != 0x02 && archive[9] != 0x03) || archive[10] != kParameters) {
    return fail(LoggingError::ProtectedVersion);
  }
  return {};
}

Result<std::vector<std::uint8_t>> read_log_archive(std::string_view text) {
  // The text's length is checked before decoding, so oversized input is never decoded.
  if (text.size() > kMaxArchiveTextBytes) return fail(LoggingError::InvalidData);
  auto archive = decode_base64(text);
  if (!archive) return fail(LoggingError::InvalidData);
  if (auto checked = check_log_archive_bytes(*archive); !checked) return Error{checked.error()};
  return std::move(*archive);
}

Result<Json> open_log_archive(std::span<const std::uint8_t> archive, std::string_view passphrase,
                              std::uint64_t now) {
  if (auto checked = check_log_archive_bytes(archive); !checked) return Error{checked.error()};
  // The key comes from the salt stored in the archive itself.
  auto key = derive_log_key(passphrase, archive.subspan<kSaltAt, kLogSaltBytes>());
  if (!key) return Error{key.error()};
  return open_log_archive_with_key(archive, *key, now);
}

Result<Json> open_log_archive_with_key(std::span<const std::uint8_t> archive, const LogKey& key,
                                       std::uint64_t now) {
  // Checked again because this function can be called without open_log_archive.
  if (auto checked = check_log_archive_bytes(archive); !checked) return Error{checked.error()};
  auto plaintext = open_bytes(archive.subspan(kArchivePrefixBytes), archive.first(kArchivePrefixBytes),
                              archive.subspan<kNonceAt, kNonceBytes>(), key);
  if (!plaintext) return Error{plaintext.error()};
  // The schema byte, already limited to 0x02 or 0x03, tells read_opened_document which version the
  // plaintext holds.
  return read_opened_document(*plaintext, std::uint64_t{archive[9]}, now);
}

}  // namespace orvane::logging
