// Code the lock rules judge: compiled as it stands it must pass, and with
// one of the BREAK_* names defined it must be refused (see CMakeLists.txt).

#include "logging/private_logging.h"
#include "support/guarded.h"
#include "support/mutex.h"

namespace orvane {
namespace {

// Every access to count must hold mutex, so the analysis checks each read and write.
struct Counter {
  Mutex mutex;
  ConditionVariable changed;
  int count ORVANE_GUARDED_BY(mutex) = 0;
};

// REQUIRES moves the duty to the caller; calling bump without the mutex is the refused case
// call_unlocked.
void bump(Counter& counter) ORVANE_REQUIRES(counter.mutex) { ++counter.count; }

[[maybe_unused]] int follow_the_rules(Counter& counter, Guarded<int>& guarded) {
  {
    MutexLock held(counter.mutex);
    bump(counter);
    // The predicate is marked REQUIRES because the analysis checks a lambda body as a function of
    // its own; the unmarked form is refused in wait_unmarked.
    counter.changed.wait(counter.mutex, [&]() ORVANE_REQUIRES(counter.mutex) { return counter.count > 0; });
    // Unlocking and relocking the same MutexLock shows the analysis tracks its state; a read
    // between the two would be refused as in read_after_unlock.
    held.unlock();
    held.lock();
  }
  *guarded.lock() += 1;
  // This second MutexLock is in the outer scope; the first one's scope has closed, so the mutex is
  // not taken twice.
  MutexLock held(counter.mutex);
  return counter.count + *guarded.lock();
}

// The private log's vault: its members only with a VaultHeld for it, made
// under the private log's own mutex.
[[maybe_unused]] bool look_at_the_vault(logging::PrivateLogging& logging) {
  const MutexLock held(logging.mutex);
  if (!logging.vault) return false;
  logging::LoggingVault& vault = *logging.vault;
  // VaultHeld is built while logging.mutex is held; built under any other mutex it is refused
  // (held_under_another_mutex).
  const logging::VaultHeld vault_held(logging, vault);
  // Marked REQUIRES(vault) because the body reads a vault member, which an unmarked lambda may not
  // do.
  const auto session_open = [&]() ORVANE_REQUIRES(vault) { return vault.session.has_value(); };
  return vault.lease.has_value() && session_open();
}

#if defined(BREAK_READ_UNLOCKED)
// Reads the guarded count with no lock held.
[[maybe_unused]] int read_unlocked(Counter& counter) { return counter.count; }
#endif
#if defined(BREAK_CALL_UNLOCKED)
[[maybe_unused]] void call_unlocked(Counter& counter) { bump(counter); }
#endif
#if defined(BREAK_WAIT_UNLOCKED)
// wait needs the mutex already held by the caller.
[[maybe_unused]] void wait_unlocked(Counter& counter) { counter.changed.wait(counter.mutex); }
#endif
#if defined(BREAK_READ_AFTER_UNLOCK)
[[maybe_unused]] int read_after_unlock(Counter& counter) {
  MutexLock held(counter.mutex);
  held.unlock();
  // The read comes after unlock, so the lock no longer covers it.
  return counter.count;
}
#endif
#if defined(BREAK_LAMBDA_UNMARKED)
[[maybe_unused]] void wait_unmarked(Counter& counter) {
  MutexLock held(counter.mutex);
  counter.changed.wait(counter.mutex, [&] { return counter.count > 0; });
}
#endif

#if defined(BREAK_VAULT_MEMBER_UNHELD)
// No VaultHeld exists, so a vault member cannot be read.
[[maybe_unused]] bool lease_unheld(logging::LoggingVault& vault) { return vault.lease.has_value(); }
#endif
#if defined(BREAK_VAULT_MEMBER_IN_UNMARKED_LAMBDA)
[[maybe_unused]] bool lease_in_unmarked_lambda(logging::LoggingVault& vault) ORVANE_REQUIRES(vault) {
  // The caller's REQUIRES does not reach into the lambda body.
  const auto lease_open = [&] { return vault.lease.has_value(); };
  return lease_open();
}
#endif
#if defined(BREAK_VAULT_HELD_UNDER_ANOTHER_MUTEX)
[[maybe_unused]] bool held_under_another_mutex(logging::PrivateLogging& logging, logging::LoggingVault& vault,
                                               Mutex& other) {
  const MutexLock held(other);
  // The lock held belongs to other, not to logging, so VaultHeld's rule is broken.
  const logging::VaultHeld vault_held(logging, vault);
  return vault.lease.has_value();
}
#endif

}  // namespace
}  // namespace orvane
