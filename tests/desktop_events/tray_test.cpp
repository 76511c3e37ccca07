// The tray item in a virtual display on a private session bus. Without a
// tray host the item stays unseen: it makes no status icon of its own (the
// library's fallback icon, which read past the end of GTK's icon search
// path). A host that comes later is given the item.

#include "shell/gtk/tray.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "private_bus.h"

namespace orvane::shell::gtk {
namespace {

using orvane::testing::PrivateBus;

constexpr char kWatcher[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
constexpr char kTitle[] = "Orvane tray test";
constexpr char kReferenceTitle[] = "library's own indicator";

// Whether the library made a status icon for the indicator titled `title`
// (the icon's window carries the indicator's title).
bool has_status_icon(std::string_view title) {
  GList* windows = gtk_window_list_toplevels();
  bool found = false;
  for (GList* w = windows; w != nullptr; w = w->next) {
    const char* shown = gtk_window_get_title(GTK_WINDOW(w->data));
    found = found || (std::string_view(G_OBJECT_TYPE_NAME(w->data)) == "GtkTrayIcon" &&
                      shown != nullptr && title == shown);
  }
  g_list_free(windows);
  return found;
}

// The item paths registered with the mock watcher so far.
std::vector<std::string> registered_items(PrivateBus& bus) {
  std::vector<std::string> items;
  GVariant* reply = bus.mock(kWatcher, kWatcherPath, "GetMethodCalls",
                             g_variant_new("(s)", "RegisterStatusNotifierItem"));
  if (reply == nullptr) return items;
  GVariantIter* calls = nullptr;
  g_variant_get(reply, "(a(tav))", &calls);
  guint64 when = 0;
  GVariantIter* args = nullptr;
  while (g_variant_iter_next(calls, "(tav)", &when, &args)) {
    GVariant* first = nullptr;
    if (g_variant_iter_next(args, "v", &first)) {
      if (g_variant_is_of_type(first, G_VARIANT_TYPE_STRING)) {
        items.emplace_back(g_variant_get_string(first, nullptr));
      }
      g_variant_unref(first);
    }
    g_variant_iter_free(args);
  }
  g_variant_iter_free(calls);
  g_variant_unref(reply);
  return items;
}

class TrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("NO_AT_BRIDGE", "1", 1);
    // An installed icon theme holding one test identifier's icon; read by
    // GTK when the tray first asks for its theme.
    ::setenv("XDG_DATA_DIRS", (std::string(INSTALLED_ICON_THEME) + ":/usr/share").c_str(), 1);
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "the tray needs a display";
    runtime_ = bus_.dir() / "runtime";
    std::filesystem::create_directories(runtime_);
    std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }

  PrivateBus bus_;
  std::filesystem::path runtime_;
};

TEST_F(TrayTest, WithoutAHostNoIconOfItsOwnAndALaterHostGetsTheItem) {
  static const std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  TrayMenu menu{kTitle, {{"show", "Open clock"}, {"quit", "Quit"}}, nullptr};
  auto tray = Tray::create(runtime_.string(), "app.orvane.traytest", menu, config::Icon{kPng, 1, 1});
  ASSERT_TRUE(tray.ok()) << tray.error();

  // The library's own indicator, made after ours and without an icon folder,
  // gets its fallback icon once the library stops waiting for a host; ours
  // would have had its own by then.
  AppIndicator* reference = app_indicator_new("app.orvane.reference", "image-missing",
                                              APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  app_indicator_set_title(reference, kReferenceTitle);
  GtkWidget* reference_menu = gtk_menu_new();
  gtk_menu_shell_append(GTK_MENU_SHELL(reference_menu), gtk_menu_item_new_with_label("-"));
  gtk_widget_show_all(reference_menu);
  app_indicator_set_menu(reference, GTK_MENU(reference_menu));
  app_indicator_set_status(reference, APP_INDICATOR_STATUS_ACTIVE);
  ASSERT_TRUE(PrivateBus::pump_until([] { return has_status_icon(kReferenceTitle); }))
      << "the library never fell back for its own indicator; this check needs another witness";
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_FALSE(has_status_icon(kTitle));

  bus_.start_mock(STATUS_NOTIFIER_WATCHER_TEMPLATE, kWatcher);
  std::vector<std::string> items;
  EXPECT_TRUE(PrivateBus::pump_until([&] {
    items = registered_items(bus_);
    return std::ranges::find(items, "/org/ayatana/NotificationItem/app_orvane_traytest") !=
           items.end();
  })) << "registered: " << ::testing::PrintToString(items);

  g_object_unref(reference);
  gtk_widget_destroy(reference_menu);
}

TEST_F(TrayTest, AnInstalledIconIsTakenFromTheThemeWithoutAFolderOfItsOwn) {
  static const std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  TrayMenu menu{kTitle, {{"show", "Open clock"}}, nullptr};
  auto installed = Tray::create(runtime_.string(), "app.orvane.traytheme", menu, config::Icon{kPng, 1, 1});
  ASSERT_TRUE(installed.ok()) << installed.error();
  EXPECT_FALSE(std::filesystem::exists(runtime_ / "app.orvane.traytheme-tray"));
  auto embedded = Tray::create(runtime_.string(), "app.orvane.notinstalled", menu, config::Icon{kPng, 1, 1});
  ASSERT_TRUE(embedded.ok()) << embedded.error();
  EXPECT_TRUE(std::filesystem::exists(runtime_ / "app.orvane.notinstalled-tray/app.orvane.notinstalled.png"));
}

}  // namespace
}  // namespace orvane::shell::gtk
