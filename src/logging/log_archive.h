#pragma once
// The encrypted log archive: a self-contained copy of one log document under
// a passphrase of its own. The binary form is what an .ovlog file holds:
//
//   0  "ORVNLOG" 0x00   8  format 0x01   9  schema 0x02|0x03   10  parameters 0x01
//   11 salt (16)   27 nonce (24)   51 ciphertext (n)   51+n tag (16)
//
// Bytes 0 to 50 are the associated data of XChaCha20-Poly1305, so every one
// of them is authenticated. Requests and replies carry its base64 text.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "logging/log_key.h"
#include "logging/logging_error.h"
#include "support/json.h"
#include "support/random.h"

namespace orvane::logging {

inline constexpr std::size_t kArchivePrefixBytes = 51;
inline constexpr std::size_t kMinArchiveBytes = 67;
inline constexpr std::size_t kMaxArchiveBytes = 33'554'432;
inline constexpr std::size_t kMaxArchivePlaintextBytes = kMaxArchiveBytes - kMinArchiveBytes;
inline constexpr std::size_t kMaxArchiveTextBytes = 44'739'244;  // base64 of kMaxArchiveBytes

// Seals the document under a fresh salt and nonce and answers the base64
// text. "invalid-data": not serialisable, too large, or a passphrase the rule
// refuses; "unavailable": no random bytes; "failed": Argon2id or the cipher
// reported an error. The document is not validated here.
Result<std::string> write_log_archive(const Json& document, std::string_view passphrase,
                                      RandomSource random = fill_random);

// The binary form of a text, after its size, magic and version bytes were
// checked ("invalid-data", "protected-version"); nothing is decrypted.
Result<std::vector<std::uint8_t>> read_log_archive(std::string_view text);

// The same size and header checks on a binary form, as a file holds it.
Result<void> check_log_archive_bytes(std::span<const std::uint8_t> archive);

// Opens an archive at `now`: "authentication" when the tag does not verify,
// "protected-version" for a document newer than schema 3, "invalid-data" for
// anything that does not read and migrate into a valid schema-3 document.
Result<Json> open_log_archive(std::span<const std::uint8_t> archive, std::string_view passphrase,
                              std::uint64_t now);
// The same with the key already derived from the archive's salt.
Result<Json> open_log_archive_with_key(std::span<const std::uint8_t> archive, const LogKey& key,
                                       std::uint64_t now);

}  // namespace orvane::logging
