// The locker thread against a real records.sqlite: an invalidation's lock is
// made on it, a lock overtaken by a newer generation is not, and stopping
// the threads (the program ending) still makes the lock asked for last.

#include "logging/logging_threads.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "logging/vault_header.h"
#include "logging/vault_setup.h"

namespace orvane::logging {
namespace {

namespace fs = std::filesystem;

class LoggingThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "orvane-threads-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    const MutexLock held(logging_.mutex);
    logging_.vault = open_vault(kVaultIdentifier, (dir_ / "app").string());
    ASSERT_TRUE(logging_.vault.has_value());
  }
  void TearDown() override {
    {
      const MutexLock held(logging_.mutex);
      logging_.vault.reset();
    }
    fs::remove_all(dir_);
  }

  // The vault as an unlocked request leaves it, as far as locking goes.
  void open_lease() {
    MutexLock held(logging_.mutex);
    const VaultHeld vault_held(logging_, *logging_.vault);
    logging_.vault->lease = "lease";
  }
  bool lease_open() {
    MutexLock held(logging_.mutex);
    const VaultHeld vault_held(logging_, *logging_.vault);
    return logging_.vault->lease.has_value();
  }
  std::string epoch() {
    MutexLock held(logging_.mutex);
    const VaultHeld vault_held(logging_, *logging_.vault);
    auto header = read_vault_header(logging_.vault->connection);
    EXPECT_TRUE(header.ok());
    return header ? header->epoch : "";
  }
  // What invalidate_private_logging does: a new generation, locked later.
  void invalidate(LoggingThreads& threads) { threads.lock_later(logging_.generation.fetch_add(1) + 1); }

  fs::path dir_;
  PrivateLogging logging_;
};

TEST_F(LoggingThreadsTest, TheLockerLocksForTheNewestGenerationOnly) {
  LoggingThreads threads(logging_, [] {});
  ASSERT_TRUE(threads.start().ok());
  open_lease();
  const std::string before = epoch();
  invalidate(threads);
  for (int i = 0; i < 3000 && lease_open(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(lease_open());
  EXPECT_NE(epoch(), before);

  // A lock asked for a generation that a request has since moved past.
  open_lease();
  const std::string after = epoch();
  LoggingThreads::lock_if_current(logging_, logging_.generation.load() - 1);
  EXPECT_TRUE(lease_open());
  EXPECT_EQ(epoch(), after);
}

// The window's last invalidation comes just before the threads stop: the
// vault must not be left open in the file for lack of a scheduled thread.
TEST_F(LoggingThreadsTest, StoppingMakesTheLockAskedForJustBefore) {
  for (int round = 0; round < 20; ++round) {
    LoggingThreads threads(logging_, [] {});
    ASSERT_TRUE(threads.start().ok());
    open_lease();
    const std::string before = epoch();
    invalidate(threads);
    threads.stop();
    EXPECT_FALSE(lease_open()) << "round " << round;
    EXPECT_NE(epoch(), before) << "round " << round;
  }
}

}  // namespace
}  // namespace orvane::logging
