// SIGKILL at many points of "save", "change-secret" and "restore" never loses
// or corrupts the private log. A writer process works the real request
// service on a real records.sqlite and is killed, at random moments and at
// exact file calls of a commit; after every kill the folder is reopened as
// the program opens it and the row must be the old state or the new one,
// opening with the passphrase in force at that moment.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "crash_lane.h"
#include "support/clocks.h"

namespace orvane::logging::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Notes are dated ten minutes back, so every document is valid (and nothing
// is pruned) at any clock the writer and the suite read.
std::uint64_t notes_time() { return now_ms() - 600'000; }

class CrashFolder {
 public:
  CrashFolder() {
    std::string pattern = (fs::temp_directory_path() / "orvane-crash-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~CrashFolder() { fs::remove_all(path_); }
  fs::path sub(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

bool answered(const StepReport& report, int step) { return report.done && report.step == step; }

// The first run on a fresh folder enrolls; the writer is killed once the
// log exists.
void enroll(CrashLane& lane, const std::vector<std::string>& ops) {
  CrashChild child = lane.start(ops, 0);
  ASSERT_TRUE(lane.read_until(child, [](const StepReport& r) { return answered(r, 0); }));
  lane.finish(child);
  ASSERT_TRUE(lane.model().has_log);
}

// A run without a kill point until `step` has been answered: how many file
// changes the step made.
std::uint64_t changes_of_step(CrashLane& lane, const std::vector<std::string>& ops, int step) {
  CrashChild child = lane.start(ops, 0);
  std::uint64_t begun = 0;
  auto done = lane.read_until(child, [&](const StepReport& r) {
    if (!r.done && r.step == step) begun = r.changes;
    return answered(r, step);
  });
  lane.finish(child);
  return done ? done->changes - begun : 0;
}

// Up to `wanted` numbers from 1 to `last`, both ends included.
std::vector<std::uint64_t> spread(std::uint64_t last, std::uint64_t wanted) {
  std::vector<std::uint64_t> numbers;
  for (std::uint64_t i = 0; i < wanted && last > 0; ++i) {
    const std::uint64_t number = 1 + (last - 1) * i / std::max<std::uint64_t>(wanted - 1, 1);
    if (numbers.empty() || numbers.back() != number) numbers.push_back(number);
  }
  return numbers;
}

// One kill at `kill`; true when the step ended before reaching it.
bool kill_at(CrashLane& lane, const std::vector<std::string>& ops, WriterKill kill) {
  CrashChild child = lane.start(ops, 0, kill);
  const int step = std::max(kill.step, 0);
  const bool passed =
      lane.read_until(child, [&](const StepReport& r) { return answered(r, step); }).has_value();
  lane.finish(child);
  return passed;
}

// A sync changes nothing a SIGKILL can see, so the kill just after one is
// the kill just before the next call. Every sync and delete is killed just
// before it until the step commits untouched, then the last one (the
// journal's delete, which commits) just after; `once` answers whether the
// step ended before the kill point.
template <class Once>
void kill_at_every_ordering_call(Once once) {
  std::uint64_t number = 1;
  for (;; ++number) {
    SCOPED_TRACE("before sync or delete number " + std::to_string(number));
    if (once(KillPoint{CountedCalls::syncs, number, false})) break;
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_LT(number, 50u) << "the step never ends";
  }
  ASSERT_GT(number, 1u) << "the step synced nothing";
  SCOPED_TRACE("after the last sync or delete");
  (void)once(KillPoint{CountedCalls::syncs, number - 1, true});
}

// Then before writes spread over the step's file changes, the first and the
// last included.
template <class Once>
void kill_at_spread_changes(std::uint64_t changes, std::uint64_t wanted, Once once) {
  ASSERT_GT(changes, 0u);
  for (std::uint64_t number : spread(changes, wanted)) {
    SCOPED_TRACE("before file change number " + std::to_string(number));
    (void)once(KillPoint{CountedCalls::changes, number, false});
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
  }
}

void print_counts(const LaneCounts& counts) {
  std::printf("%d kills: %d rows old, %d rows new, %d hot journals rolled back\n", counts.kills,
              counts.old_rows, counts.new_rows, counts.hot_journals);
}

void expect_both_outcomes(const LaneCounts& counts) {
  print_counts(counts);
  EXPECT_GT(counts.old_rows, 0) << "no kill landed before a commit";
  EXPECT_GT(counts.new_rows, 0) << "no kill landed after a commit";
  EXPECT_GT(counts.hot_journals, 0) << "no kill left a hot journal to roll back";
}

// Exact points: every sync and delete, and writes spread over the step.
struct ExactLane {
  const char* name;
  std::vector<std::string> ops;
  int step;  // the step killed: 0 is the unlock, "restore" is steps 1 to 4
  std::uint64_t writes_wanted;
};

void PrintTo(const ExactLane& lane, std::ostream* out) { *out << lane.name; }

class KillAtFileCalls : public ::testing::TestWithParam<ExactLane> {};

TEST_P(KillAtFileCalls, RowIsTheOldOrTheNewState) {
  CrashFolder folder;
  CrashLane lane(folder.sub("data"), notes_time());
  const ExactLane& param = GetParam();
  enroll(lane, param.ops);
  ASSERT_FALSE(HasFatalFailure());
  auto once = [&](KillPoint point) { return kill_at(lane, param.ops, {param.step, point}); };
  kill_at_every_ordering_call(once);
  ASSERT_FALSE(HasFatalFailure());
  kill_at_spread_changes(changes_of_step(lane, param.ops, param.step), param.writes_wanted, once);
  ASSERT_FALSE(HasFatalFailure());
  expect_both_outcomes(lane.counts());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, KillAtFileCalls,
    ::testing::Values(ExactLane{"Save", {"save"}, 1, 8}, ExactLane{"ChangeSecret", {"change-secret"}, 1, 4},
                      ExactLane{"Restore", {"restore"}, 4, 4}, ExactLane{"Unlock", {"save"}, 0, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// The first start: creating the table and its "off" row, then enrolling,
// each kill on a folder of its own.
TEST(KillAtFileCallsOfTheFirstStart, NoLogOrTheEnrolledOne) {
  CrashFolder folder;
  LaneCounts total;
  auto add = [&](const LaneCounts& counts) {
    total.kills += counts.kills;
    total.old_rows += counts.old_rows;
    total.new_rows += counts.new_rows;
    total.hot_journals += counts.hot_journals;
  };
  int fresh = 0;
  auto once = [&](KillPoint point) {
    CrashLane lane(folder.sub("run" + std::to_string(fresh++)), notes_time());
    const bool passed = kill_at(lane, {"save"}, {-1, point});
    add(lane.counts());
    return passed;
  };
  kill_at_every_ordering_call(once);
  ASSERT_FALSE(HasFatalFailure());
  CrashLane survey(folder.sub("survey"), notes_time());
  CrashChild child = survey.start({"save"}, 0);
  auto enrolled = survey.read_until(child, [](const StepReport& r) { return answered(r, 0); });
  survey.finish(child);
  ASSERT_TRUE(enrolled);
  kill_at_spread_changes(enrolled->changes, 10, once);
  ASSERT_FALSE(HasFatalFailure());
  expect_both_outcomes(total);
}

// A kill while the next start rolls a hot journal back: the journal stays
// hot and the reopen after it finishes the rollback. Each round first kills
// a save just before its journal is deleted, with the database file fully
// written, then kills the next writer inside the recovery, before it
// reports anything.
TEST(KillDuringRecovery, TheRowIsTheOldState) {
  CrashFolder folder;
  CrashLane lane(folder.sub("data"), notes_time());
  const std::vector<std::string> ops = {"save"};
  enroll(lane, ops);
  ASSERT_FALSE(HasFatalFailure());
  std::uint64_t ordering_calls = 1;
  while (!kill_at(lane, ops, {1, {CountedCalls::syncs, ordering_calls, false}})) {
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_LT(++ordering_calls, 50u);
  }
  const KillPoint last_before_commit{CountedCalls::syncs, ordering_calls - 1, false};
  const std::array<KillPoint, 4> in_recovery = {KillPoint{CountedCalls::changes, 1, false},
                                                KillPoint{CountedCalls::changes, 2, false},
                                                KillPoint{CountedCalls::syncs, 1, false},
                                                KillPoint{CountedCalls::syncs, 2, false}};
  for (const KillPoint& point : in_recovery) {
    SCOPED_TRACE(std::string(point.calls == CountedCalls::syncs ? "sync or delete " : "file change ") +
                 std::to_string(point.number) + " of the recovery");
    CrashChild saving = lane.start(ops, 0, WriterKill{1, last_before_commit});
    (void)lane.read_until(saving, [](const StepReport&) { return false; });
    lane.end_unchecked(saving);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(lane.hot_journal_left());

    CrashChild recovering = lane.start(ops, 0, WriterKill{-1, point});
    ASSERT_FALSE(lane.read_until(recovering, [](const StepReport&) { return true; }))
        << "the writer got past the recovery";
    lane.finish(recovering);
    ASSERT_FALSE(HasFatalFailure());
  }
  print_counts(lane.counts());
  EXPECT_GE(lane.counts().hot_journals, static_cast<int>(in_recovery.size()));
}

// Random moments: soon after the start (opening, unlocking), or a random
// number of steps in and then a short or a long wait, so kills land before,
// inside and after transactions and key derivations.
struct TimedLane {
  const char* name;
  std::vector<std::string> ops;
  int kills;
};

void PrintTo(const TimedLane& lane, std::ostream* out) { *out << lane.name; }

class KillAtRandomMoments : public ::testing::TestWithParam<TimedLane> {};

TEST_P(KillAtRandomMoments, RowIsTheOldOrTheNewState) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  auto below = [&](int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random); };
  const std::array<int, 6> waits_ms = {0, 0, 1, 5, 50, 500};

  CrashFolder folder;
  CrashLane lane(folder.sub("data"), notes_time());
  const auto& ops = GetParam().ops;
  enroll(lane, ops);
  ASSERT_FALSE(HasFatalFailure());
  for (int kill = 0; kill < GetParam().kills; ++kill) {
    CrashChild child = lane.start(ops, static_cast<std::size_t>(below(static_cast<int>(ops.size()))));
    if (below(3) == 0) {
      std::this_thread::sleep_for(milliseconds(below(800)));
    } else {
      const int begins = 1 + below(5);
      int seen = 0;
      (void)lane.read_until(child, [&](const StepReport& r) { return !r.done && ++seen == begins; });
      std::this_thread::sleep_for(milliseconds(below(1 + waits_ms[below(waits_ms.size())])));
    }
    lane.finish(child);
    ASSERT_FALSE(HasFatalFailure()) << "kill " << kill;
  }
  print_counts(lane.counts());
  EXPECT_EQ(lane.counts().kills, GetParam().kills + 1);
}

INSTANTIATE_TEST_SUITE_P(Ops, KillAtRandomMoments,
                         ::testing::Values(TimedLane{"Save", {"save"}, 20},
                                           TimedLane{"ChangeSecret", {"change-secret", "save"}, 12},
                                           TimedLane{"Restore", {"restore"}, 12},
                                           TimedLane{"Mixed", {"save", "change-secret", "restore"}, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::logging::testing
