#pragma once
// Which passphrases the private log accepts, and the 32-byte key Argon2id
// derives from one and a salt. Neither the passphrase nor the key is stored.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "logging/logging_error.h"
#include "support/secret_memory.h"

namespace orvane::logging {

inline constexpr std::size_t kLogKeyBytes = 32;
inline constexpr std::size_t kLogSaltBytes = 16;
// Argon2id version 0x13 with one lane: libsodium's only form of it.
inline constexpr unsigned long long kArgonPasses = 3;
inline constexpr std::size_t kArgonMemoryBytes = 65'536 * 1024;  // 64 MiB

// The longest passphrase the rule below accepts, in UTF-8 bytes.
inline constexpr std::size_t kMaxPassphraseBytes = 1024;

using LogKey = SecretArray<kLogKeyBytes>;
using LogSalt = std::array<std::uint8_t, kLogSaltBytes>;

// At most 1024 bytes of UTF-8, at least 12 code points, and something that
// is not Unicode white space. The text is used as it is, never trimmed.
bool passphrase_acceptable(std::string_view passphrase);

// "invalid-data" when the passphrase breaks the rule, "failed" when Argon2id
// reports an error (its 64 MiB could not be had, for one).
Result<LogKey> derive_log_key(std::string_view passphrase, std::span<const std::uint8_t, kLogSaltBytes> salt);

}  // namespace orvane::logging
