// A request under the vault lock and its generation: the hooks and the
// vault must be there, a request overtaken by a lock answers "locked"
// without running, the first request of a generation finds the vault
// locked, and the locker only ever acts for the newest invalidation.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <future>
#include <thread>

#include "answers.h"
#include "log_documents.h"
#include "logging/logging_threads.h"
#include "logging/run_request.h"
#include "logging/vault_header.h"
#include "logging/vault_setup.h"
#include "support/clocks.h"

namespace orvane::logging {
namespace {

using namespace orvane::logging::testing;
namespace fs = std::filesystem;
using namespace std::chrono_literals;


class RunRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "orvane-run-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    const MutexLock held(logging_.mutex);
    logging_.vault = open_vault("app.orvane.desktop", dir_.string());
    ASSERT_TRUE(logging_.vault.has_value());
  }
  void TearDown() override {
    close_vault();
    fs::remove_all(dir_);
  }

  // As the command runs one: the generation captured at invocation.
  Result<LoggingReply> run(Request request) {
    auto generation = RequestGeneration::begin(logging_, opens_generation(request));
    return run_logging_request(logging_, generation, std::move(request));
  }
  std::string revision() {
    const MutexLock held(logging_.mutex);
    const VaultHeld vault_held(logging_, *logging_.vault);
    return read_vault_header(logging_.vault->connection)->revision;
  }
  std::string epoch() {
    const MutexLock held(logging_.mutex);
    const VaultHeld vault_held(logging_, *logging_.vault);
    return read_vault_header(logging_.vault->connection)->epoch;
  }
  bool lease_open() {
    const MutexLock held(logging_.mutex);
    const VaultHeld vault_held(logging_, *logging_.vault);
    return logging_.vault->lease.has_value();
  }
  bool session_open() {
    const MutexLock held(logging_.mutex);
    const VaultHeld vault_held(logging_, *logging_.vault);
    return logging_.vault->session.has_value();
  }
  void close_vault() {
    const MutexLock held(logging_.mutex);
    logging_.vault.reset();
  }
  LoggingReply enroll() {
    auto reply = run(Enroll{revision(), secret_chars(kPassphrase), true});
    EXPECT_TRUE(reply.ok()) << logging_error_text(reply.error());
    return *reply;
  }

  fs::path dir_;
  PrivateLogging logging_;
};

TEST_F(RunRequestTest, WithoutHooksOrVaultEverythingIsUnavailable) {
  LoggingReply enrolled = enroll();
  logging_.lock_hooks_ready = false;
  EXPECT_EQ(answer(run(Status{})), "unavailable");
  EXPECT_EQ(answer(run(Touch{*enrolled.lease})), "unavailable");
  logging_.lock_hooks_ready = true;
  EXPECT_EQ(answer(run(Touch{*enrolled.lease})), "locked");  // still the same generation
  close_vault();
  EXPECT_EQ(answer(run(Status{})), "unavailable");
}

TEST_F(RunRequestTest, TheFirstRequestOfAGenerationFindsTheVaultLocked) {
  LoggingReply enrolled = enroll();
  EXPECT_EQ(answer(run(Touch{*enrolled.lease})), "locked");  // the lease works within its generation
  EXPECT_TRUE(lease_open());

  // A lock from outside: the next request locks before it runs.
  const std::string before = epoch();
  logging_.generation.fetch_add(1);
  EXPECT_EQ(answer(run(Touch{*enrolled.lease})), "locked");
  EXPECT_FALSE(lease_open());
  EXPECT_FALSE(session_open());
  EXPECT_NE(epoch(), before);
  EXPECT_EQ(logging_.handled_generation.load(), logging_.generation.load());
}

TEST_F(RunRequestTest, ARequestOvertakenByALockDoesNotRun) {
  LoggingReply enrolled = enroll();
  const std::string stored = revision();
  auto save = RequestGeneration::begin(logging_, false);
  // An "unlock" invoked before the save ran opens a newer generation.
  auto unlock = RequestGeneration::begin(logging_, true);
  EXPECT_EQ(answer(run_logging_request(logging_, save,
                                       Save{enrolled.revision, *enrolled.lease, empty_document(3)})),
            "locked");
  EXPECT_EQ(revision(), stored);  // not written
  EXPECT_EQ(answer(run_logging_request(logging_, unlock, Unlock{revision(), secret_chars(kPassphrase)})),
            "unlocked");
}

TEST_F(RunRequestTest, ALockInvokedWhileARequestWaitsOvertakesIt) {
  LoggingReply enrolled = enroll();
  std::future<Result<LoggingReply>> waiting;
  {
    MutexLock held(logging_.mutex);
    auto touch = RequestGeneration::begin(logging_, false);
    waiting = std::async(std::launch::async, [&, touch] {
      return run_logging_request(logging_, touch, Touch{*enrolled.lease});
    });
    auto lock = RequestGeneration::begin(logging_, true);  // invoked after the touch
    held.unlock();
    EXPECT_EQ(answer(run_logging_request(logging_, lock, Lock{})), "locked");
  }
  EXPECT_EQ(waiting.get().error(), LoggingError::Locked);
  EXPECT_FALSE(lease_open());
}

TEST_F(RunRequestTest, TheLockerActsOnlyForTheNewestInvalidation) {
  enroll();
  const std::string before = epoch();
  // An invalidation older than the current generation does nothing.
  LoggingThreads::lock_if_current(logging_, logging_.generation.load() - 1);
  EXPECT_TRUE(lease_open());
  EXPECT_EQ(epoch(), before);
  LoggingThreads::lock_if_current(logging_, logging_.generation.load());
  EXPECT_FALSE(lease_open());
  EXPECT_NE(epoch(), before);
  // Without a vault there is nothing to lock.
  close_vault();
  LoggingThreads::lock_if_current(logging_, logging_.generation.load());
}

TEST_F(RunRequestTest, TheLockerThreadLocksSoonAndTheWatchdogLeavesAQuietLogAlone) {
  LoggingReply enrolled = enroll();
  int emitted = 0;
  LoggingThreads threads(logging_, [&] { ++emitted; });
  ASSERT_TRUE(threads.start().ok());
  // Ticks of an unlocked log without a gap change nothing.
  std::this_thread::sleep_for(2500ms);
  EXPECT_TRUE(lease_open());
  const std::uint64_t captured = logging_.generation.fetch_add(1) + 1;
  threads.lock_later(captured);
  bool locked = false;
  for (int i = 0; i < 500 && !locked; ++i) {
    std::this_thread::sleep_for(10ms);
    locked = !lease_open();
  }
  EXPECT_TRUE(locked);
  threads.stop();
  EXPECT_EQ(emitted, 0);  // the locker does not emit: its caller did
}

}  // namespace
}  // namespace orvane::logging
