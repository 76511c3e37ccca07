#pragma once
// The wire form of a private-log request: one JSON object whose "op" names
// what to do and whose other members are exactly that op's, every one
// required, none defaulted, each of its exact JSON kind. Passphrases are
// taken into wiping memory; their bytes in the parsed tree are zeroed before
// the tree is freed.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "logging/log_archive.h"
#include "logging/log_key.h"
#include "logging/logging_error.h"
#include "logging/record_id.h"
#include "support/json.h"
#include "support/result.h"
#include "support/secret_memory.h"

namespace orvane::logging {

struct Status {};
struct Enroll {
  std::string expected;
  SecretChars secret;
  bool consent = false;
};
struct Unlock {
  std::string expected;
  SecretChars secret;
};
struct Save {
  std::string expected;
  std::string lease;
  WipedJson records;  // any value; the service checks it as a log document
};
struct Delete {
  std::string expected;
  std::string lease;
};
struct Lock {};
struct Touch {
  std::string lease;
};
struct ChangeSecret {
  std::string expected;
  std::string lease;
  SecretChars old;
  SecretChars secret;  // the new passphrase
};
struct Forget {
  std::string expected;
  std::string confirmation;
};
struct Export {
  std::string expected;
  std::string lease;
  SecretChars secret;  // the archive's passphrase
};
struct PreviewRestore {
  std::string expected;
  std::string lease;
  SecretChars secret;  // the archive's passphrase
  std::string backup;  // archive text, checked when it is read
};
struct Restore {
  std::string expected;
  std::string lease;
  std::string token;
};

// In the order of their numbers, 0 for Status to 11 for Restore.
using Request = std::variant<Status, Enroll, Unlock, Save, Delete, Lock, Touch, ChangeSecret,
                             Forget, Export, PreviewRestore, Restore>;

// The "op" text of each alternative, by its index.
inline constexpr std::array<std::string_view, std::variant_size_v<Request>> kRequestOps = {
    "status", "enroll", "unlock", "save", "delete", "lock",
    "touch", "change-secret", "forget", "export", "preview-restore", "restore"};

inline constexpr std::size_t kLeaseChars = 36;

// The longest request is a "preview-restore" carrying the largest archive
// text. Its envelope is bounded by the member names and punctuation, a
// revision and a lease (plain ASCII, never escaped), and the longest
// passphrase with every byte escaped as \u00XX.
inline constexpr std::string_view kLongestRequestSkeleton =
    R"({"op":"preview-restore","expected":"","lease":"","secret":"","backup":""})";
inline constexpr std::size_t kMaxEscapedBytesPerByte = 6;
inline constexpr std::size_t kRequestEnvelopeAllowance =
    kLongestRequestSkeleton.size() + kRecordIdChars + kLeaseChars +
    kMaxPassphraseBytes * kMaxEscapedBytesPerByte;
inline constexpr std::size_t kMaxRequestTextBytes = kMaxArchiveTextBytes + kRequestEnvelopeAllowance;

// The only window whose page may work the private log.
inline constexpr std::string_view kLoggingWindow = "main";

// Whether a request from `window_label` of `text_bytes` bytes is heard at
// all; "denied" otherwise, before anything is decoded.
Result<void> admit_logging_request(std::string_view window_label, std::size_t text_bytes);

// Decodes one request text; "invalid-data" for malformed JSON, anything but
// white space after the object, a missing or unknown "op", or a member that
// is missing, repeated, undefined for the op or of the wrong kind.
Result<Request> decode_logging_request(std::string_view text);

// Both in their order: what a command reads a request text with.
Result<Request> read_logging_request(std::string_view window_label, std::string_view text);

}  // namespace orvane::logging
