/*
 * Ends an unlocked session by wiping its key and clearing its epoch and known row;
 * forget_unlocked_session does this to the vault's optional and then empties it.
 */
#include "logging/unlocked_session.h"

namespace orvane::logging {

void wipe_unlocked_session(UnlockedSession& session) {
  session.key.wipe();
  session.epoch.clear();
  session.known_row.reset();
}

void forget_unlocked_session(std::optional<UnlockedSession>& held) {
  if (!held) return;
  wipe_unlocked_session(*held);
  held.reset();
}

}  // namespace orvane::logging
