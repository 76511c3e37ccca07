// The tests' private bus starts only the services a test lists: a
// notification server installed where a stock session bus looks for
// services (XDG_DATA_DIRS, XDG_DATA_HOME) cannot be started on it. No stock
// bus is started here, so nothing the machine has installed is activated.

#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "../support/scoped_variable.h"
#include "private_bus.h"

namespace orvane::testing {
namespace {

constexpr char kInstalled[] = "org.freedesktop.Notifications";

std::set<std::string> activatable_names(PrivateBus& bus) {
  std::set<std::string> names;
  GVariant* reply = bus.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "ListActivatableNames", nullptr);
  if (reply == nullptr) return names;
  GVariantIter* iter = nullptr;
  const char* name = nullptr;
  g_variant_get(reply, "(as)", &iter);
  while (g_variant_iter_next(iter, "&s", &name)) names.insert(name);
  g_variant_iter_free(iter);
  g_variant_unref(reply);
  return names;
}

// The machine's service folders as the daemons started while it lives see
// them.
class PrivateBusTest : public ::testing::Test {
 protected:
  ScopedVariable data_dirs_{"XDG_DATA_DIRS",
                            std::string(ORVANE_INSTALLED_SERVICES) + ":/usr/local/share:/usr/share"};
  ScopedVariable data_home_{"XDG_DATA_HOME", ORVANE_INSTALLED_SERVICES};
};

TEST_F(PrivateBusTest, AServiceInstalledWhereAStockBusLooksCannotBeStartedOnThisOne) {
  ASSERT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(ORVANE_INSTALLED_SERVICES) / "dbus-1" /
                                               "services" / (std::string(kInstalled) + ".service")))
      << "the planted service is where a stock session bus would find it";
  PrivateBus bus;
  EXPECT_EQ(activatable_names(bus), std::set<std::string>{"org.freedesktop.DBus"});
}

TEST_F(PrivateBusTest, ItCanStartWhatTheTestListsAndNothingElse) {
  PrivateBus bus({ActivatableService{"app.orvane.Listed", "/bin/false"}});
  EXPECT_EQ(activatable_names(bus), (std::set<std::string>{"org.freedesktop.DBus", "app.orvane.Listed"}));
}

}  // namespace
}  // namespace orvane::testing
