#include "shell/gtk/color_scheme_portal.h"

#include <gio/gio.h>

#include <string_view>
#include <utility>

#include "shell/gtk/callback_hold.h"

namespace orvane::shell::gtk {
namespace {

constexpr char kPortal[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kSettings[] = "org.freedesktop.portal.Settings";
constexpr char kAppearance[] = "org.freedesktop.appearance";
constexpr char kColorScheme[] = "color-scheme";

}  // namespace

// Lives as long as the longest of its owner and its pending calls; once the
// owner has gone it is stopped and reports nothing.
struct ColorSchemePortal::Follower {
  explicit Follower(Changed on_change) : changed(std::move(on_change)) {}
  ~Follower() {
    g_object_unref(cancellable);
    if (bus != nullptr) g_object_unref(bus);
  }
  Follower(const Follower&) = delete;
  Follower& operator=(const Follower&) = delete;

  Changed changed;
  bool stopped = false;
  GCancellable* cancellable = g_cancellable_new();
  GDBusConnection* bus = nullptr;
  guint subscription = 0;
  // A change heard before the first read answers is newer than that answer.
  bool heard_change = false;
  bool asked_older_read = false;

  void report(ColorScheme scheme) {
    if (!stopped) changed(scheme);
  }
};

namespace {

using Follower = ColorSchemePortal::Follower;

void read_color_scheme(const std::shared_ptr<Follower>& follower, const char* method);

void on_color_scheme_read(GObject* source, GAsyncResult* result, gpointer held) {
  std::shared_ptr<Follower> follower = take<Follower>(held);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply == nullptr) {
    const bool older_portal = g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD);
    const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_error_free(error);
    if (cancelled || follower->stopped || follower->heard_change) return;
    if (older_portal && !follower->asked_older_read) {
      follower->asked_older_read = true;
      return read_color_scheme(follower, "Read");
    }
    return follower->report(ColorScheme::NoPreference);
  }
  GVariant* value = g_variant_get_child_value(reply, 0);
  const ColorScheme scheme = color_scheme_from_portal(value);
  g_variant_unref(value);
  g_variant_unref(reply);
  if (!follower->heard_change) follower->report(scheme);
}

// ReadOne first; a portal that does not know it gets Read (see on_color_scheme_read).
void read_color_scheme(const std::shared_ptr<Follower>& follower, const char* method) {
  g_dbus_connection_call(follower->bus, kPortal, kPortalPath, kSettings, method,
                         g_variant_new("(ss)", kAppearance, kColorScheme), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NONE, -1, follower->cancellable, on_color_scheme_read,
                         hold(follower));
}

void on_setting_changed(GDBusConnection*, const char*, const char*, const char*, const char*,
                        GVariant* parameters, gpointer held) {
  auto& follower = *static_cast<std::shared_ptr<Follower>*>(held);
  if (follower->stopped || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
  const char* space = nullptr;
  const char* key = nullptr;
  GVariant* value = nullptr;
  g_variant_get(parameters, "(&s&s@v)", &space, &key, &value);
  if (std::string_view(space) == kAppearance && std::string_view(key) == kColorScheme) {
    follower->heard_change = true;
    follower->report(color_scheme_from_portal(value));
  }
  g_variant_unref(value);
}

void on_bus(GObject*, GAsyncResult* result, gpointer held) {
  std::shared_ptr<Follower> follower = take<Follower>(held);
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &error);
  if (bus == nullptr) {
    g_error_free(error);
    return follower->report(ColorScheme::NoPreference);
  }
  if (follower->stopped) {
    g_object_unref(bus);
    return;
  }
  follower->bus = bus;
  // Listening first: a change made while the first read is under way is heard.
  follower->subscription = g_dbus_connection_signal_subscribe(
      bus, kPortal, kSettings, "SettingChanged", kPortalPath, kAppearance,
      G_DBUS_SIGNAL_FLAGS_NONE, on_setting_changed, hold(follower), release<Follower>);
  read_color_scheme(follower, "ReadOne");
}

}  // namespace

ColorSchemePortal::ColorSchemePortal(Changed changed)
    : follower_(std::make_shared<Follower>(std::move(changed))) {
  // Not cancellable: a cancelled g_bus_get leaves the process's shared
  // session connection broken for everyone who asks for it later.
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, hold(follower_));
}

ColorSchemePortal::~ColorSchemePortal() {
  follower_->stopped = true;
  g_cancellable_cancel(follower_->cancellable);
  // The subscription's reference goes when GLib lets go of it; the calls'
  // references when their cancelled callbacks have run.
  if (follower_->subscription != 0) {
    g_dbus_connection_signal_unsubscribe(follower_->bus, follower_->subscription);
  }
}

}  // namespace orvane::shell::gtk
