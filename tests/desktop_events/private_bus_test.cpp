// The tests' private bus starts only the services a test lists. A
// notification server installed where a stock session bus looks for
// services (XDG_DATA_DIRS, XDG_DATA_HOME) can be started on a stock bus and
// not on ours.

#include <glib.h>
#include <gtest/gtest.h>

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

// What a stock session bus started now (the machine's own configuration)
// answers to ListActivatableNames, as dbus-send prints it.
std::string stock_bus_activatable_names() {
  const char* argv[] = {"dbus-run-session", "--", "dbus-send", "--session", "--print-reply",
                        "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                        "org.freedesktop.DBus.ListActivatableNames", nullptr};
  gchar* out = nullptr;
  GError* error = nullptr;
  if (!g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr,
                    GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL), nullptr, nullptr,
                    &out, nullptr, nullptr, &error)) {
    ADD_FAILURE() << "dbus-run-session: " << error->message;
    g_error_free(error);
    return "";
  }
  std::string printed = out;
  g_free(out);
  return printed;
}

// The machine's service folders as the daemons started while it lives see
// them.
class PrivateBusTest : public ::testing::Test {
 protected:
  ScopedVariable data_dirs_{"XDG_DATA_DIRS",
                            std::string(ORVANE_INSTALLED_SERVICES) + ":/usr/local/share:/usr/share"};
  ScopedVariable data_home_{"XDG_DATA_HOME", ORVANE_INSTALLED_SERVICES};
};

TEST_F(PrivateBusTest, AnInstalledServiceCanBeStartedOnAStockBusAndNotOnThisOne) {
  EXPECT_NE(stock_bus_activatable_names().find(std::string("\"") + kInstalled + "\""), std::string::npos)
      << "a stock session bus should find the installed service";
  PrivateBus bus;
  EXPECT_EQ(activatable_names(bus), std::set<std::string>{"org.freedesktop.DBus"});
}

TEST_F(PrivateBusTest, ItCanStartWhatTheTestListsAndNothingElse) {
  PrivateBus bus({ActivatableService{"app.orvane.Listed", "/bin/false"}});
  EXPECT_EQ(activatable_names(bus), (std::set<std::string>{"org.freedesktop.DBus", "app.orvane.Listed"}));
}

}  // namespace
}  // namespace orvane::testing
