#pragma once
// What a private-log request answers, and its JSON text as the page
// receives it: one compact object with "state", "revision", "records",
// "lease", then "backup" after an export or "preview" after a restore
// preview.

#include <cstddef>
#include <optional>
#include <string>

#include "support/json.h"
#include "support/secret_memory.h"

namespace orvane::logging {

// What a restore would bring, counted after pruning.
struct RestorePreview {
  std::string token;
  std::size_t sessions = 0;  // daily and fasting sessions
  std::size_t entries = 0;   // entries and daily logs
  std::size_t expired = 0;   // records pruning removed from the archive's document
  bool active = false;       // a session is still recording
};

struct LoggingReply {
  std::string state;  // "off", "locked" or "unlocked"
  std::string revision;
  std::optional<Json> records;
  // The records' canonical text when the request sealed them and kept it;
  // empty: the reply writes it from `records`.
  SecretChars records_text;
  std::optional<std::string> lease;
  std::optional<std::string> backup;
  std::optional<RestorePreview> preview;
};

// The reply's text, NUL-ended as to_json_text_secret writes it, in memory
// that is wiped when freed. The records are in their canonical form (every
// object's members in ascending byte order of their names), so a request
// that sealed them sends the text it sealed. None when a text of the reply
// is not well-formed UTF-8.
std::optional<SecretChars> logging_reply_text(const LoggingReply& reply);

}  // namespace orvane::logging
