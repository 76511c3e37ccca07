/*
 * Checks a passphrase against the log's rule and, when it passes, stretches it with a salt into
 * the log key through libsodium's Argon2id. derive_log_key runs the same check first, so a refused
 * passphrase never reaches the costly hash. The check walks the text one code point at a time and
 * fails on any malformed UTF-8.
 */
#include "logging/log_key.h"

#include <sodium.h>

#include "support/utf8.h"

namespace orvane::logging {
namespace {

constexpr std::size_t kMinPassphraseCodePoints = 12;

// Unicode's White_Space property (U+FEFF is not in it).
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

}  // namespace

bool passphrase_acceptable(std::string_view passphrase) {
  // The byte cap comes first, so the code-point walk never runs over an overlong text.
  if (passphrase.size() > kMaxPassphraseBytes) return false;
  std::size_t at = 0, code_points = 0;
  bool visible = false;
  while (at < passphrase.size()) {
    const auto point = next_code_point(passphrase, at);
    if (!point) return false;
    ++code_points;
    // One non-white code point anywhere is enough: twelve spaces and a letter pass, while twelve
    // spaces alone fail.
    visible = visible || !is_white_space(*point);
  }
  return code_points >= kMinPassphraseCodePoints && visible;
}

Result<LogKey> derive_log_key(std::string_view passphrase,
                              std::span<const std::uint8_t, kLogSaltBytes> salt) {
  if (!passphrase_acceptable(passphrase)) return fail(LoggingError::InvalidData);
  if (!crypto_ready()) return fail(LoggingError::Failed);
  LogKey key;
  const int derived = crypto_pwhash(key.data(), key.size(), passphrase.data(), passphrase.size(),
                                    salt.data(), kArgonPasses, kArgonMemoryBytes,
                                    crypto_pwhash_ALG_ARGON2ID13);
  // This sits straight after the hash and before either return, so the success path and the
  // failure path both reach it.
  wipe_stack_below();
  if (derived != 0) return fail(LoggingError::Failed);
  return key;
}

}  // namespace orvane::logging
