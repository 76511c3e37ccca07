#include "shell/gtk/single_instance.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "shell/gtk/instance_message.h"

namespace orvane::shell::gtk {
namespace {

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orvane-instance-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    paths_ = InstancePaths{dir_ + "/app.test.lock", dir_ + "/app.test.sock"};
  }
  void TearDown() override {
    unlink(paths_.lock.c_str());
    unlink(paths_.socket.c_str());
    rmdir(dir_.c_str());
  }

  // A claim whose lock could be set up.
  InstanceClaim claim() {
    auto claimed = InstanceClaim::claim(paths_);
    EXPECT_TRUE(claimed.ok()) << claimed.error();
    return claimed ? std::move(*claimed) : InstanceClaim{};
  }

  // Becomes the running instance and counts the hand-overs it receives.
  std::unique_ptr<PrimaryInstance> start_primary() {
    InstanceClaim claim = this->claim();
    EXPECT_FALSE(claim.another_is_running());
    if (claim.primary) claim.primary->listen([this] { ++shows_; });
    return std::move(claim.primary);
  }

  // Hands over from another thread while this one runs the loop; true when
  // the running instance was reached and counted one more "show".
  bool hand_over_while_spinning() {
    const int before = shows_;
    bool reached = false;
    std::thread second([&] { reached = hand_over_to_primary(paths_); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (shows_ == before && std::chrono::steady_clock::now() < deadline) {
      g_main_context_iteration(nullptr, FALSE);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    second.join();
    return reached && shows_ == before + 1;
  }

  std::string dir_;
  InstancePaths paths_;
  int shows_ = 0;
};

TEST_F(SingleInstanceTest, OnlyOneProcessHoldsTheLockAtATime) {
  InstanceClaim first = claim();
  ASSERT_FALSE(first.another_is_running());
  // flock locks belong to the open file: a second open sees the first lock.
  EXPECT_TRUE(claim().another_is_running());

  struct stat info {};
  ASSERT_EQ(stat(paths_.lock.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  first.primary.reset();
  EXPECT_FALSE(claim().another_is_running());
}

TEST_F(SingleInstanceTest, ASecondLaunchReachesTheRunningInstance) {
  auto primary = start_primary();
  ASSERT_TRUE(primary);
  EXPECT_TRUE(hand_over_while_spinning());
  EXPECT_TRUE(hand_over_while_spinning());
  EXPECT_EQ(shows_, 2);

  primary.reset();
  EXPECT_NE(access(paths_.socket.c_str(), F_OK), 0) << "a clean exit removes the socket";
}

TEST_F(SingleInstanceTest, AKilledInstancesSocketIsReplaced) {
  // What a killed instance leaves: a socket file nobody listens on.
  const int dead = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, paths_.socket.c_str());
  ASSERT_EQ(bind(dead, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(dead, 1), 0);
  close(dead);

  auto primary = start_primary();
  ASSERT_TRUE(primary);
  EXPECT_TRUE(hand_over_while_spinning());
}

TEST_F(SingleInstanceTest, AHandOverWaitsForAnInstanceThatIsStillStarting) {
  InstanceClaim claim = this->claim();
  ASSERT_FALSE(claim.another_is_running());
  bool reached = false;
  std::thread second([&] { reached = hand_over_to_primary(paths_); });
  // The running instance holds the lock but listens only a moment later.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  claim.primary->listen([this] { ++shows_; });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (shows_ == 0 && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  second.join();
  EXPECT_TRUE(reached);
  EXPECT_EQ(shows_, 1);
}

// What can stand at the lock's name instead of a lock of ours. None of it
// may be used, and none may let this launch run unguarded: the claim fails.
struct PlantedLock {
  const char* name;
  void (*plant)(const InstancePaths& paths, const std::string& dir);
  const char* refusal;
  bool needs_root = false;
};

void touch(const std::string& path) { close(open(path.c_str(), O_WRONLY | O_CREAT, 0600)); }

const PlantedLock kPlantedLocks[] = {
    {"ADanglingSymbolicLink",
     [](const InstancePaths& paths, const std::string& dir) {
       ASSERT_EQ(symlink((dir + "/elsewhere").c_str(), paths.lock.c_str()), 0);
     },
     "is a symbolic link"},
    {"ASymbolicLinkToAFileOfOurs",
     [](const InstancePaths& paths, const std::string& dir) {
       touch(dir + "/other.lock");
       ASSERT_EQ(symlink((dir + "/other.lock").c_str(), paths.lock.c_str()), 0);
     },
     "is a symbolic link"},
    {"AFolder", [](const InstancePaths& paths, const std::string&) {
       ASSERT_EQ(mkdir(paths.lock.c_str(), 0700), 0);
     },
     "cannot be opened"},
    {"ALockFileOfAnotherUser",
     [](const InstancePaths& paths, const std::string&) {
       touch(paths.lock);
       const passwd* nobody = getpwnam("nobody");
       ASSERT_NE(nobody, nullptr);
       ASSERT_EQ(chown(paths.lock.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
     },
     "belongs to user", true},
};

class PlantedLockTest : public SingleInstanceTest,
                        public ::testing::WithParamInterface<PlantedLock> {
 protected:
  void TearDown() override {
    rmdir(paths_.lock.c_str());
    unlink((dir_ + "/elsewhere").c_str());
    unlink((dir_ + "/other.lock").c_str());
    SingleInstanceTest::TearDown();
  }
};

TEST_P(PlantedLockTest, StopsTheLaunchInsteadOfRunningUnguarded) {
  const PlantedLock& planted = GetParam();
  if (planted.needs_root && getuid() != 0) GTEST_SKIP() << "needs root to give a file away";
  planted.plant(paths_, dir_);
  auto claimed = InstanceClaim::claim(paths_);
  ASSERT_FALSE(claimed.ok()) << "claimed as " << (claimed->primary ? "primary" : "secondary");
  EXPECT_NE(claimed.error().find(planted.refusal), std::string::npos) << claimed.error();
  EXPECT_NE(claimed.error().find(paths_.lock), std::string::npos) << claimed.error();
  EXPECT_NE(access((dir_ + "/elsewhere").c_str(), F_OK), 0) << "created through the link";
}

INSTANTIATE_TEST_SUITE_P(AtTheLockName, PlantedLockTest, ::testing::ValuesIn(kPlantedLocks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SingleInstanceTest, AHandOverWithNobodyListeningGivesUp) {
  EXPECT_FALSE(hand_over_to_primary(paths_));
}

TEST_F(SingleInstanceTest, MessagesFromAnotherUserAreIgnored) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);

  auto primary = start_primary();
  ASSERT_TRUE(primary);
  // Open the socket to everyone, so that only the peer check stands between.
  ASSERT_EQ(chmod(paths_.socket.c_str(), 0666), 0);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(3);
    // Reaching the socket is what must work, so that only the peer check
    // stands between. Whether the message itself gets written is a race:
    // the primary may already have closed the refused connection.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, paths_.socket.c_str(), sizeof address.sun_path - 1);
    const int probe = socket(AF_UNIX, SOCK_STREAM, 0);
    if (probe < 0 || connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) _exit(4);
    close(probe);
    (void)hand_over_to_primary(paths_);
    _exit(0);
  }
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) g_main_context_iteration(nullptr, FALSE);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the other user could not even reach the socket";
  const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < settle) g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(shows_, 0);
  EXPECT_TRUE(hand_over_while_spinning()) << "our own user still gets through";
}

// What the running instance reads from a connection before it closes.
TEST(InstanceMessage, OnlyTheExactShowTextCounts) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    std::string bytes;
    bool show;
  };
  const Case cases[] = {
      {"the hand-over's text", "show\n", true},
      {"nothing", "", false},
      {"without its newline", "show", false},
      {"a carriage return too", "show\r\n", false},
      {"a NUL after it", "show\n\0"s, false},
      {"a NUL inside it", "sh\0w\n"s, false},
      {"upper case", "SHOW\n", false},
      {"twice", "show\nshow\n", false},
      {"as long as the reader takes", "show\n" + std::string(11, ' '), false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_show_message(c.bytes), c.show) << c.name;
}

}  // namespace
}  // namespace orvane::shell::gtk
