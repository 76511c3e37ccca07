#pragma once
// What a session knows of the row it last sealed or opened, kept so that a
// save need not open the stored log again only to learn what it already
// knows. The bytes of a row (revision, salt, nonce, ciphertext) decide what
// the session's key opens them to, so a row that is still byte for byte the
// one remembered opens to a log that was valid at `read_at_ms`. Such a log
// is valid at every later instant too, save for a daily log whose date a
// zone's clock, set back, no longer shows: `latest_dates` lets that be
// asked again. Any other row is opened in full.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "logging/vault_header.h"
#include "support/json.h"

namespace orvane::logging {

struct KnownRow {
  std::string revision;
  VaultPayload payload;
  std::uint64_t read_at_ms = 0;
  // The latest daily-log date of each zone the log's daily logs name.
  std::vector<std::pair<std::string, std::chrono::sys_days>> latest_dates;
};

// `document` is the log that `payload` seals at `revision`, valid at
// `now_ms`; none when its daily logs are not as a valid log has them.
std::optional<KnownRow> remember_row(std::string revision, VaultPayload payload, const Json& document,
                                     std::uint64_t now_ms);

// True when `header` is byte for byte the remembered row and its log still
// reads at `now_ms`; false says nothing either way.
bool known_to_read(const KnownRow& known, const VaultHeader& header, std::uint64_t now_ms);

}  // namespace orvane::logging
