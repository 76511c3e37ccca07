#pragma once
// The key of an unlocked log and the epoch it belongs to. The key's memory
// is wiped whenever a session ends: dropped, replaced or taken and wiped.

#include <optional>
#include <string>

#include "logging/known_row.h"
#include "logging/log_key.h"

namespace orvane::logging {

struct UnlockedSession {
  std::string epoch;
  LogKey key;
  // The row as this session last sealed or opened it.
  std::optional<KnownRow> known_row;
};

// Ends the session the vault holds, if any, before it takes a new one.
void forget_unlocked_session(std::optional<UnlockedSession>& held);

// Ends a session a caller took out of the vault.
void wipe_unlocked_session(UnlockedSession& session);

}  // namespace orvane::logging
