// The generation a request belongs to: which ops open a generation, what a
// request finds once it holds the lock (overtaken, first of its generation,
// or free to run), and the orders of events the request service meets.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "logging/request_generation.h"

namespace orvane::logging {
namespace {

TEST(OpensGeneration, OnlyTheOpsThatStartFromALockedVault) {
  const std::vector<std::string> opening = {"enroll", "unlock", "lock", "forget"};
  for (std::size_t index = 0; index < kRequestOps.size(); ++index) {
    Request request;
    // Builds each alternative by its index.
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((index == I ? (void)request.emplace<I>() : (void)0), ...);
    }(std::make_index_sequence<std::variant_size_v<Request>>());
    const bool expected =
        std::find(opening.begin(), opening.end(), kRequestOps[index]) != opening.end();
    EXPECT_EQ(opens_generation(request), expected) << kRequestOps[index];
  }
}

struct StepCase {
  std::string name;
  bool already_handled;      // an earlier request locked for the current generation
  bool opens;                // the request's op opens a generation
  int locks_before_step;     // outside locks between invocation and taking the lock
  GenerationStep expected;
};

const std::vector<StepCase> kStepCases = {
    {"save_in_a_handled_generation", true, false, 0, GenerationStep::run},
    {"save_first_after_an_outside_lock", false, false, 0, GenerationStep::lock_first},
    {"unlock_always_locks_first", true, true, 0, GenerationStep::lock_first},
    {"save_overtaken_by_an_invalidation", true, false, 1, GenerationStep::overtaken},
    {"unlock_overtaken_by_an_invalidation", true, true, 1, GenerationStep::overtaken},
    {"overtaken_by_several", false, false, 3, GenerationStep::overtaken},
};

class Step : public ::testing::TestWithParam<StepCase> {};

TEST_P(Step, BeforeRunning) {
  const StepCase& c = GetParam();
  PrivateLogging logging;
  logging.generation = 7;
  logging.handled_generation = c.already_handled ? 7 : 6;
  const RequestGeneration request = RequestGeneration::begin(logging, c.opens);
  EXPECT_EQ(request.captured(), c.opens ? 8u : 7u);
  for (int i = 0; i < c.locks_before_step; ++i) logging.generation.fetch_add(1);
  EXPECT_EQ(request.step(logging), c.expected);
  EXPECT_EQ(request.overtaken(logging), c.expected == GenerationStep::overtaken);
}

INSTANTIATE_TEST_SUITE_P(Cases, Step, ::testing::ValuesIn(kStepCases),
                         [](const ::testing::TestParamInfo<StepCase>& info) {
                           return info.param.name;
                         });

// The first request of a generation locks; the ones after it in the same
// generation run against that locked vault without locking again.
TEST(GenerationSequence, OnlyTheFirstRequestOfAGenerationLocks) {
  PrivateLogging logging;
  const RequestGeneration unlock = RequestGeneration::begin(logging, true);
  ASSERT_EQ(unlock.step(logging), GenerationStep::lock_first);
  unlock.mark_handled(logging);
  EXPECT_EQ(unlock.step(logging), GenerationStep::run);
  EXPECT_FALSE(unlock.overtaken(logging));

  const RequestGeneration save = RequestGeneration::begin(logging, false);
  EXPECT_EQ(save.captured(), unlock.captured());
  EXPECT_EQ(save.step(logging), GenerationStep::run);
}

// A save invoked, then an unlock invoked before the save ran: the save
// finds the newer generation and answers "locked"; the unlock runs.
TEST(GenerationSequence, SaveOvertakenByALaterUnlock) {
  PrivateLogging logging;
  const RequestGeneration save = RequestGeneration::begin(logging, false);
  const RequestGeneration unlock = RequestGeneration::begin(logging, true);
  EXPECT_EQ(save.step(logging), GenerationStep::overtaken);
  EXPECT_EQ(unlock.step(logging), GenerationStep::lock_first);
}

// A lock that arrives while the request runs (the watchdog's, which holds
// the vault lock, or an invalidation's bump, which does not need it) makes
// the finished request discard its result.
TEST(GenerationSequence, LockDuringTheRunIsSeenAfterIt) {
  PrivateLogging logging;
  const RequestGeneration save = RequestGeneration::begin(logging, false);
  ASSERT_EQ(save.step(logging), GenerationStep::run);
  logging.generation.fetch_add(1);
  EXPECT_TRUE(save.overtaken(logging));

  const RequestGeneration next = RequestGeneration::begin(logging, false);
  EXPECT_EQ(next.step(logging), GenerationStep::lock_first);
}

}  // namespace
}  // namespace orvane::logging
