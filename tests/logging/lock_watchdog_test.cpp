// One watchdog look: it locks only an unlocked vault after a time gap, then
// opens a new generation and emits, in that order; a missing vault is not
// even looked at, and a locked one never produces an event.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "logging/lock_watchdog.h"

namespace orvane::logging {
namespace {

using std::chrono::seconds;

// The vault's stored last-seen pair: boot time 500 s and wall time 1,700,000,000,000 ms; each
// case's now is compared with this pair.
constexpr ClockReading kLastSeen{seconds(500), 1'700'000'000'000};

struct TickCase {
  std::string name;
  bool vault_present;
  bool lease_open;
  ClockReading now;
  bool locks;
};

// One second on both clocks does not lock; 20 s on both clocks locks; boot time moving 1 s while
// the wall clock goes back 1 ms also locks; a vault whose lease is not open never locks; and with
// no vault the clocks are not read at all.
const std::vector<TickCase> kTickCases = {
    {"unlocked_ordinary_tick", true, true, {seconds(501), 1'700'000'001'000}, false},
    {"unlocked_after_a_20s_sleep", true, true, {seconds(520), 1'700'000'020'000}, true},
    {"unlocked_wall_clock_set_back", true, true, {seconds(501), 1'699'999'999'999}, true},
    {"locked_after_a_20s_sleep", true, false, {seconds(520), 1'700'000'020'000}, false},
    {"no_vault_after_a_20s_sleep", false, true, {seconds(520), 1'700'000'020'000}, false},
};

class Tick : public ::testing::TestWithParam<TickCase> {};

TEST_P(Tick, LocksThenBumpsThenEmits) {
  const TickCase& c = GetParam();
  PrivateLogging logging;
  logging.generation = 3;
  if (c.vault_present) {
    // The vault is placed while logging.mutex is held, as it is again for the later reads of its
    // fields.
    const MutexLock held(logging.mutex);
    logging.vault.emplace(sqlite::Database{}, kLastSeen.boot, kLastSeen.wall_ms);
  }
  // calls records the hooks in the order they run, and lock and emit also record the generation
  // they saw, so the expected list proves the lock runs at generation 3 and the emit at 4.
  std::vector<std::string> calls;
  const WatchdogHooks hooks{
      .read_clocks = [&] { calls.push_back("read"); return c.now; },
      .lease_open = [&](const LoggingVault&) { return c.lease_open; },
      .lock_vault =
          [&](LoggingVault&) {
            calls.push_back("lock at " + std::to_string(logging.generation.load()));
          },
      .emit_invalidated =
          [&] { calls.push_back("emit at " + std::to_string(logging.generation.load())); },
  };

  EXPECT_EQ(watchdog_tick(logging, hooks), c.locks);

  std::vector<std::string> expected;
  if (c.vault_present) expected.push_back("read");
  if (c.locks) expected.insert(expected.end(), {"lock at 3", "emit at 4"});
  EXPECT_EQ(calls, expected);
  // The generation grows by exactly one when the tick locks, and stays at 3 otherwise.
  EXPECT_EQ(logging.generation.load(), c.locks ? 4u : 3u);
  // The lock is released after the look.
  const bool released = logging.mutex.try_lock();
  EXPECT_TRUE(released);
  if (!released) return;
  logging.mutex.unlock();
  // Every tick that finds a vault stores now as its last-seen pair, even when it does not lock,
  // and that includes the vault whose lease is not open.
  if (c.vault_present) {
    const MutexLock held(logging.mutex);
    const VaultHeld vault_held(logging, *logging.vault);
    EXPECT_EQ(logging.vault->last_seen, c.now.boot);
    EXPECT_EQ(logging.vault->last_seen_ms, c.now.wall_ms);
  }
}

// Each case's name becomes its test name, so names must keep to letters, digits and underscores,
// as gtest requires.
INSTANTIATE_TEST_SUITE_P(Cases, Tick, ::testing::ValuesIn(kTickCases),
                         [](const ::testing::TestParamInfo<TickCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace orvane::logging
