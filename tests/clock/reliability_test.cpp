// Crash safety and concurrent writers against real files: a child process
// committing in a loop is killed with SIGKILL at random moments, and two
// connections race with the same expected revision.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <barrier>
#include <filesystem>
#include <cstdio>
#include <random>
#include <thread>

#include "clock/clock_store.h"
#include "fixtures.h"
#include "support/json_canonical.h"

namespace orvane::clock {
namespace {

using namespace orvane::clock::testing;

// Each document carries its sequence number in the volume, so a row can be
// matched to the commit that wrote it.
Json numbered_document(int n) {
  Json document = valid_document();
  document["preferences"]["sound"]["volume"] = n / 100000.0;
  return document;
}

int number_of(const Json& document) {
  return static_cast<int>(document["preferences"]["sound"]["volume"].get<double>() * 100000.0 + 0.5);
}

sqlite::Database open_store(const std::string& dir) {
  ClockStore store = open_clock_store(dir);
  if (!std::holds_alternative<sqlite::Database>(store)) std::abort();
  return std::move(std::get<sqlite::Database>(store));
}

// The child: commits documents 1, 2, 3 … forever, reporting each one on the
// pipe only once write_snapshot has answered it.
[[noreturn]] void commit_forever(const std::string& dir, int report_fd) {
  sqlite::Database db = open_store(dir);
  auto stored = read_snapshot(db);
  if (!stored) _exit(2);
  std::string revision = stored->revision;
  int n = stored->document ? number_of(*stored->document) : 0;
  for (;;) {
    ++n;
    auto written = write_snapshot(db, revision, numbered_document(n));
    if (!written) _exit(3);
    revision = written->revision;
    char line[64];
    const int length = std::snprintf(line, sizeof line, "%d %s\n", n, revision.c_str());
    if (::write(report_fd, line, static_cast<std::size_t>(length)) != length) _exit(4);
  }
}

TEST(CrashSafetyTest, KilledCommitsLeaveTheOldOrTheNewDocumentAndLoseNoAcknowledgedOne) {
  TempDir dir;
  { open_store(dir.str()); }
  std::mt19937 random(12345);
  int last_acknowledged = 0;
  std::string last_revision = "empty";
  int killed_mid_write = 0;  // rounds that left a journal behind
  for (int round = 0; round < 40; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      commit_forever(dir.str(), fds[1]);
    }
    ::close(fds[1]);
    // Kill only once the child is committing steadily, however slowly it
    // started (sanitizer builds start slowly).
    std::string reports;
    char buffer[4096];
    while (reports.find('\n') == std::string::npos) {
      const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
      ASSERT_GT(n, 0) << "the child stopped before its first commit";
      reports.append(buffer, static_cast<std::size_t>(n));
    }
    ::usleep(std::uniform_int_distribution<int>(0, 30'000)(random));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << WEXITSTATUS(status);

    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) reports.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    std::size_t start = 0;
    while (true) {
      const std::size_t end = reports.find('\n', start);
      if (end == std::string::npos) break;  // a report cut short was never acknowledged
      const std::string line = reports.substr(start, end - start);
      last_acknowledged = std::stoi(line.substr(0, line.find(' ')));
      last_revision = line.substr(line.find(' ') + 1);
      start = end + 1;
    }

    if (std::filesystem::exists(dir.str() + "/clock.sqlite-journal")) ++killed_mid_write;
    // Opening rolls back a hot journal, as the next start of the program would.
    sqlite::Database db = open_store(dir.str());
    auto check = db.prepare("PRAGMA integrity_check");
    ASSERT_EQ(check->step(), sqlite::Step::Row);
    EXPECT_EQ(check->column_text(0), "ok");
    check = sqlite::Statement();
    auto stored = read_snapshot(db);
    ASSERT_TRUE(stored.ok()) << clock_error_text(stored.error());
    ASSERT_TRUE(stored->document.has_value() || last_acknowledged == 0);
    if (!stored->document) continue;
    const int found = number_of(*stored->document);
    // The last acknowledged commit, or the one in flight when the kill came.
    if (found == last_acknowledged) {
      EXPECT_EQ(stored->revision, last_revision) << "round " << round;
    } else {
      EXPECT_EQ(found, last_acknowledged + 1) << "round " << round;
      EXPECT_NE(stored->revision, last_revision);
      last_acknowledged = found;
      last_revision = stored->revision;
    }
    EXPECT_EQ(to_canonical_json_text(*stored->document), to_canonical_json_text(numbered_document(found)));
  }
  EXPECT_GE(last_acknowledged, 40);  // at least one acknowledged commit per round
  RecordProperty("rounds_killed_mid_write", killed_mid_write);
  std::printf("%d of 40 kills left a journal to roll back\n", killed_mid_write);
}

TEST(TwoWritersTest, ExactlyOneStaleWriterWinsEachRound) {
  TempDir dir;
  { open_store(dir.str()); }
  constexpr int kRounds = 60;
  std::barrier sync(2);
  std::string shared_revision = "empty";
  int wins[2] = {0, 0};
  int conflicts[2] = {0, 0};
  int winner_of_round[kRounds];

  auto writer = [&](int id) {
    sqlite::Database db = open_store(dir.str());
    for (int round = 0; round < kRounds; ++round) {
      sync.arrive_and_wait();  // both hold the same expected revision
      const std::string expected = shared_revision;
      auto written = write_snapshot(db, expected, numbered_document(round * 2 + id + 1));
      sync.arrive_and_wait();
      if (written) {
        ++wins[id];
        winner_of_round[round] = id;
        shared_revision = written->revision;
      } else if (written.error() == ClockError::Conflict) {
        ++conflicts[id];
      } else {
        ADD_FAILURE() << "writer " << id << ": " << clock_error_text(written.error());
      }
      sync.arrive_and_wait();  // the winner's revision is published
    }
  };
  std::thread a(writer, 0);
  std::thread b(writer, 1);
  a.join();
  b.join();
  EXPECT_EQ(wins[0] + wins[1], kRounds);
  EXPECT_EQ(conflicts[0] + conflicts[1], kRounds);

  sqlite::Database db = open_store(dir.str());
  auto stored = read_snapshot(db);
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ(stored->revision, shared_revision);
  EXPECT_EQ(number_of(*stored->document), (kRounds - 1) * 2 + winner_of_round[kRounds - 1] + 1);
}

}  // namespace
}  // namespace orvane::clock
