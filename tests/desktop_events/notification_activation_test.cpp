// A notification service that the session bus starts on demand counts as
// there before it runs, and the first notification starts it. Its own
// program: the process's shared session connection belongs to this bus.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "private_bus.h"
#include "shell/gtk/session_bus_notifier.h"

namespace orvane::shell::gtk {
namespace {

using orvane::testing::ActivatableService;
using orvane::testing::PrivateBus;

TEST(NotificationActivationTest, AServiceTheBusCanStartCountsAsThere) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "orvane-activation-XXXXXX").string();
  const fs::path data = ::mkdtemp(pattern.data());
  const fs::path log = data / "notifications.log";
  {
    PrivateBus bus({ActivatableService{
        "org.freedesktop.Notifications",
        "/usr/bin/python3 -m dbusmock --template notification_daemon --logfile " + log.string()}});
    SessionBusNotifier notifier(config::program_identity());
    notifier.follow_service();
    EXPECT_TRUE(PrivateBus::pump_until([&] { return notifier.is_granted(); }));
    EXPECT_FALSE(fs::exists(log)) << "asking must not start the service";

    auto shown = notifier.show("Eating window is open", "Your scheduled eating window has started.", true);
    EXPECT_TRUE(shown.ok()) << shown.error();
    EXPECT_TRUE(PrivateBus::pump_until([&] { return fs::exists(log) && fs::file_size(log) > 0; }));
    EXPECT_EQ(notifier.request(), "granted");
  }
  fs::remove_all(data);
}

}  // namespace
}  // namespace orvane::shell::gtk
