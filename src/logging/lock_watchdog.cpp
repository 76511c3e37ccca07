/*
 * Performs one watchdog look while holding the logging mutex and the vault, locking only when
 * check_time_gap reports a gap.
 */
#include "logging/lock_watchdog.h"

namespace orvane::logging {

bool watchdog_tick(PrivateLogging& logging, const WatchdogHooks& hooks) {
  const MutexLock held(logging.mutex);
  // With no vault there is nothing to lock, and the clocks are not read.
  if (!logging.vault) return false;
  LoggingVault& vault = *logging.vault;
  const VaultHeld vault_held(logging, vault);
  if (!check_time_gap(vault, hooks.read_clocks(), hooks.lease_open(vault))) return false;
  hooks.lock_vault(vault);
  logging.open_outside_generation();
  hooks.emit_invalidated();
  return true;
}

}  // namespace orvane::logging
