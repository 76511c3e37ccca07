// Whether a notification service is there, as the desktop notifier follows
// it on the main loop: real services on a private session bus (dbusmock's
// notification daemon, and a bare mock object that hangs when asked who it
// is).

#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "private_bus.h"
#include "shell/gtk/session_bus_notifier.h"

namespace orvane::shell::gtk {
namespace {

using orvane::testing::PrivateBus;

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kServicePath[] = "/org/freedesktop/Notifications";

class NotificationServiceTest : public ::testing::Test {
 protected:
  // One bus for the whole suite: the process's shared session connection
  // stays on it.
  static void SetUpTestSuite() { bus_ = new PrivateBus(); }
  static void TearDownTestSuite() { delete bus_; }

  static PrivateBus* bus_;
};

PrivateBus* NotificationServiceTest::bus_ = nullptr;

// The shell builds the web view while the notifier already exists, and
// nothing may connect to a bus on a GLib worker thread meanwhile.
TEST_F(NotificationServiceTest, NoBusIsTouchedUntilTheServiceIsFollowed) {
  const int before = bus_->connections_of_this_process();
  if (before != 1) GTEST_SKIP() << "an earlier test in this process left a session connection";
  const pid_t daemon = bus_->start_mock("notification_daemon", kService);

  SessionBusNotifier notifier(config::program_identity());
  EXPECT_TRUE(PrivateBus::loop_keeps_running(50));
  EXPECT_EQ(bus_->connections_of_this_process(), before);
  EXPECT_FALSE(notifier.is_granted());

  notifier.follow_service();
  EXPECT_TRUE(PrivateBus::pump_until([&] { return notifier.is_granted(); }));
  EXPECT_EQ(bus_->connections_of_this_process(), before + 1);
  bus_->stop(daemon);
}

TEST_F(NotificationServiceTest, TheAnswerFollowsTheServiceComingAndGoing) {
  SessionBusNotifier notifier(config::program_identity());
  notifier.follow_service();
  EXPECT_FALSE(notifier.is_granted());

  const pid_t daemon = bus_->start_mock("notification_daemon", kService);
  EXPECT_TRUE(PrivateBus::pump_until([&] { return notifier.is_granted(); }));
  EXPECT_EQ(notifier.request(), "granted");

  bus_->stop(daemon);
  EXPECT_TRUE(PrivateBus::pump_until([&] { return !notifier.is_granted(); }));
  EXPECT_EQ(notifier.request(), "denied");

  const pid_t again = bus_->start_mock("notification_daemon", kService);
  EXPECT_TRUE(PrivateBus::pump_until([&] { return notifier.available(); }));
  bus_->stop(again);
  EXPECT_TRUE(PrivateBus::pump_until([&] { return !notifier.available(); }));
}

TEST_F(NotificationServiceTest, AServiceThatHangsNeitherHoldsUpTheLoopNorCountsAsThere) {
  const std::filesystem::path asked = bus_->dir() / "asked";
  const std::filesystem::path release = bus_->dir() / "release";
  const pid_t service = bus_->start_object(kService, kServicePath, kService);
  // Says who it is only once the test lets it.
  const std::string code = PrivateBus::hanging_method(asked, release, "('mock', 'test', '1.0', '1.2')");
  GVariant* added = bus_->mock(kService, kServicePath, "AddMethod",
                               g_variant_new("(sssss)", "", "GetServerInformation", "", "ssss",
                                             code.c_str()));
  if (added != nullptr) g_variant_unref(added);

  SessionBusNotifier notifier(config::program_identity());
  notifier.follow_service();
  // The notifier's question is out, and the service sits on it.
  ASSERT_TRUE(PrivateBus::pump_until([&] { return std::filesystem::exists(asked); }));
  EXPECT_FALSE(notifier.is_granted());
  EXPECT_EQ(notifier.request(), "denied");
  // The loop keeps running meanwhile.
  EXPECT_TRUE(PrivateBus::loop_keeps_running(3));
  EXPECT_FALSE(notifier.available());

  std::ofstream{release};
  EXPECT_TRUE(PrivateBus::pump_until([&] { return notifier.available(); }));
  EXPECT_EQ(notifier.request(), "granted");
  bus_->stop(service);
}

}  // namespace
}  // namespace orvane::shell::gtk
