#pragma once
// What a private-log request answers, and its JSON as the page receives it:
// one compact object with "state", "revision", "records", "lease", then
// "backup" after an export or "preview" after a restore preview.

#include <cstddef>
#include <optional>
#include <string>

#include "support/json.h"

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
  std::optional<std::string> lease;
  std::optional<std::string> backup;
  std::optional<RestorePreview> preview;
};

// The reply as a JSON value in member order; the document's objects have
// their members in ascending byte order of their keys.
Json logging_reply_json(LoggingReply reply);

// Puts the members of every object in `value`, at every depth, in ascending
// byte order of their keys. An object already in that order is left as it
// is, so a document read from its canonical text costs only the look.
void sort_members(Json& value);

}  // namespace orvane::logging
