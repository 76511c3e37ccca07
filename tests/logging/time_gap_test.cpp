// The time-gap rule at each limit: just under and just over the boot-time
// gap, the wall clock stepping back and forward, and suspended time, which
// the boot-time clock counts even when the wall clock agrees.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "logging/time_gap.h"
#include "own_vault.h"

namespace orvane::logging {
namespace {

using std::chrono::nanoseconds;
using std::chrono::seconds;

constexpr ClockReading kBefore{seconds(1000), 1'700'000'000'000};

struct ClockStepCase {
  std::string name;
  nanoseconds boot_step;
  std::int64_t wall_step_ms;
  bool locks;
};

ClockReading after(const ClockStepCase& c) {
  return {kBefore.boot + c.boot_step,
          static_cast<std::uint64_t>(static_cast<std::int64_t>(kBefore.wall_ms) + c.wall_step_ms)};
}

const std::vector<ClockStepCase> kClockSteps = {
    {"one_ordinary_tick", seconds(1), 1000, false},
    {"no_time_passed", nanoseconds(0), 0, false},
    {"boot_gap_exactly_the_limit", seconds(15), 1000, false},
    {"boot_gap_one_nanosecond_over", seconds(15) + nanoseconds(1), 1000, true},
    {"boot_gap_sixteen_seconds", seconds(16), 1000, true},
    // A suspend: the boot-time clock counted the sleep; a wall clock that
    // was corrected in the same interval hides nothing.
    {"suspend_counted_by_boot_clock", seconds(20), 0, true},
    {"boot_clock_behind_is_no_gap", -seconds(30), 1000, false},
    {"wall_back_one_millisecond", seconds(1), -1, true},
    {"wall_back_an_hour", seconds(1), -3'600'000, true},
    {"wall_ahead_exactly_15000", seconds(1), 15'000, false},
    {"wall_ahead_15001", seconds(1), 15'001, true},
    {"wall_ahead_a_day", seconds(1), 86'400'000, true},
};

class TimeGap : public ::testing::TestWithParam<ClockStepCase> {};

TEST_P(TimeGap, LocksOnlyPastTheLimits) {
  const ClockStepCase& c = GetParam();
  EXPECT_EQ(time_gap_exceeded(kBefore, after(c)), c.locks);
}

TEST_P(TimeGap, OpenLeaseLocksAndBothValuesAreStored) {
  const ClockStepCase& c = GetParam();
  for (const bool lease_open : {true, false}) {
    LoggingVault vault;
    const testing::OwnVault own(vault);
    vault.last_seen = kBefore.boot;
    vault.last_seen_ms = kBefore.wall_ms;
    const ClockReading now = after(c);
    EXPECT_EQ(check_time_gap(vault, now, lease_open), lease_open && c.locks) << lease_open;
    EXPECT_EQ(vault.last_seen, now.boot);
    EXPECT_EQ(vault.last_seen_ms, now.wall_ms);
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, TimeGap, ::testing::ValuesIn(kClockSteps),
                         [](const ::testing::TestParamInfo<ClockStepCase>& info) { return info.param.name; });

TEST(TimeGapEdges, WallClockAtZeroAndAtTheTopOfItsRange) {
  // A wall clock before 1970 reads 0; stepping up from it far is a step.
  EXPECT_TRUE(time_gap_exceeded({seconds(1), 0}, {seconds(2), 15'001}));
  EXPECT_FALSE(time_gap_exceeded({seconds(1), 0}, {seconds(2), 15'000}));
  // No overflow where the previous value is near the top of the range.
  constexpr std::uint64_t top = UINT64_MAX;
  EXPECT_FALSE(time_gap_exceeded({seconds(1), top - 1}, {seconds(2), top}));
  EXPECT_TRUE(time_gap_exceeded({seconds(1), top}, {seconds(2), 0}));
}

// Each reading is judged against the one before it, not against the
// reading that unlocked: many ordinary ticks never add up to a gap.
TEST(TimeGapEdges, TicksAreJudgedAgainstTheLastReadingOnly) {
  LoggingVault vault;
  const testing::OwnVault own(vault);
  vault.last_seen = kBefore.boot;
  vault.last_seen_ms = kBefore.wall_ms;
  ClockReading now = kBefore;
  for (int tick = 0; tick < 60; ++tick) {
    now = {now.boot + seconds(1), now.wall_ms + 1000};
    ASSERT_FALSE(check_time_gap(vault, now, true)) << tick;
  }
  // A step the rule saw without a lease is not held against a later lease.
  now = {now.boot + seconds(40), now.wall_ms + 40'000};
  EXPECT_FALSE(check_time_gap(vault, now, false));
  now = {now.boot + seconds(1), now.wall_ms + 1000};
  EXPECT_FALSE(check_time_gap(vault, now, true));
}

}  // namespace
}  // namespace orvane::logging
