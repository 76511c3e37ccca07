// The desktop's dark-style switch as a Settings portal on a private bus
// reports it: the first read (ReadOne, or Read on an older portal), its live
// changes, and what happens without a portal or after the follower has gone.

#include "shell/gtk/color_scheme_portal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "private_bus.h"

namespace orvane::shell::gtk {
namespace {

using orvane::testing::PrivateBus;

constexpr char kPortal[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";

class ColorSchemePortalTest : public ::testing::Test {
 protected:
  // One private bus for all the tests: the process's shared session
  // connection is made once and cannot follow a bus that is replaced. It
  // must not end the process when the bus goes at the end.
  static void SetUpTestSuite() {
    bus_ = new PrivateBus();
    session_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (session_ != nullptr) g_dbus_connection_set_exit_on_close(session_, FALSE);
  }
  static void TearDownTestSuite() {
    if (session_ != nullptr) g_object_unref(session_);
    delete bus_;
  }
  void TearDown() override { stop_portal(); }

  void start_portal(const std::string& parameters) {
    portal_ = bus_->start_mock(ORVANE_SETTINGS_PORTAL_TEMPLATE, kPortal, "", parameters);
  }
  void stop_portal() {
    bus_->stop_mock(portal_, kPortal);
    portal_ = -1;
  }

  std::unique_ptr<ColorSchemePortal> follow(std::vector<ColorScheme>& seen) {
    return std::make_unique<ColorSchemePortal>([&seen](ColorScheme scheme) { seen.push_back(scheme); });
  }

  // What the portal says when the desktop's switch is flipped.
  void change(const char* space, const char* key, GVariant* value) {
    GVariant* reply = bus_->mock(kPortal, kPortalPath, "ChangeSetting",
                                g_variant_new("(ss@v)", space, key, g_variant_new_variant(value)));
    if (reply != nullptr) g_variant_unref(reply);
  }
  void change_color_scheme(guint32 value) {
    change("org.freedesktop.appearance", "color-scheme", g_variant_new_uint32(value));
  }

  static bool reports(const std::vector<ColorScheme>& seen, std::size_t count) {
    return PrivateBus::pump_until([&] { return seen.size() >= count; });
  }

  static inline PrivateBus* bus_ = nullptr;
  static inline GDBusConnection* session_ = nullptr;
  pid_t portal_ = -1;
};

TEST_F(ColorSchemePortalTest, TheFirstAnswerComesFromReadOneOrFromReadOnAnOlderPortal) {
  struct Case {
    const char* name;
    const char* parameters;  // nullptr: no portal at all
    ColorScheme expected;
  };
  const Case cases[] = {
      {"ReadOne, prefer dark", R"({"color-scheme": 1})", ColorScheme::PreferDark},
      {"ReadOne, prefer light", R"({"color-scheme": 2})", ColorScheme::PreferLight},
      {"ReadOne, no preference", R"({"color-scheme": 0})", ColorScheme::NoPreference},
      {"ReadOne, unknown number", R"({"color-scheme": 7})", ColorScheme::NoPreference},
      {"Read only, prefer dark", R"({"color-scheme": 1, "read-one": false})", ColorScheme::PreferDark},
      {"Read only, prefer light", R"({"color-scheme": 2, "read-one": false})", ColorScheme::PreferLight},
      {"setting not known", "{}", ColorScheme::NoPreference},
      {"setting not known, Read only", R"({"read-one": false})", ColorScheme::NoPreference},
      {"neither ReadOne nor Read", R"({"color-scheme": 1, "read-one": false, "read": false})",
       ColorScheme::NoPreference},
      {"no portal", nullptr, ColorScheme::NoPreference},
  };
  for (const Case& c : cases) {
    if (c.parameters != nullptr) start_portal(c.parameters);
    std::vector<ColorScheme> seen;
    auto follower = follow(seen);
    ASSERT_TRUE(reports(seen, 1)) << c.name;
    EXPECT_EQ(seen, std::vector<ColorScheme>{c.expected}) << c.name;
    follower.reset();
    stop_portal();
  }
}

TEST_F(ColorSchemePortalTest, LiveChangesOfColorSchemeAreReportedAndOtherSettingsAreNot) {
  start_portal(R"({"color-scheme": 1})");
  std::vector<ColorScheme> seen;
  auto follower = follow(seen);
  ASSERT_TRUE(reports(seen, 1));

  change_color_scheme(2);
  change("org.freedesktop.appearance", "accent-color", g_variant_new("(ddd)", 0.1, 0.2, 0.3));
  change("org.gnome.desktop.interface", "color-scheme", g_variant_new_string("prefer-dark"));
  change_color_scheme(0);
  change("org.freedesktop.appearance", "color-scheme", g_variant_new_string("prefer-dark"));
  change_color_scheme(1);
  ASSERT_TRUE(reports(seen, 5));
  EXPECT_EQ(seen, (std::vector<ColorScheme>{ColorScheme::PreferDark, ColorScheme::PreferLight,
                                            ColorScheme::NoPreference, ColorScheme::NoPreference,
                                            ColorScheme::PreferDark}));
}

TEST_F(ColorSchemePortalTest, NothingIsReportedOnceTheFollowerHasGone) {
  start_portal(R"({"color-scheme": 1})");
  std::vector<ColorScheme> gone_early;
  std::vector<ColorScheme> gone_later;
  follow(gone_early).reset();  // before the bus or the portal could answer
  auto later = follow(gone_later);
  ASSERT_TRUE(reports(gone_later, 1));
  later.reset();
  change_color_scheme(2);

  // A follower started last answers after everything sent before it.
  std::vector<ColorScheme> witness;
  auto last = follow(witness);
  ASSERT_TRUE(reports(witness, 1));
  EXPECT_EQ(witness, std::vector<ColorScheme>{ColorScheme::PreferLight});
  EXPECT_TRUE(gone_early.empty());
  EXPECT_EQ(gone_later, std::vector<ColorScheme>{ColorScheme::PreferDark});
}

}  // namespace
}  // namespace orvane::shell::gtk
