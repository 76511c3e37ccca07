#include "shell/gtk/libnotify_notifier.h"

#include <libnotify/notify.h>

namespace orvane::shell::gtk {
namespace {

// The freedesktop sound theme's name for a plain alert.
constexpr char kAlertSound[] = "message-new-instant";

bool service_answers() {
  char* name = nullptr;
  char* vendor = nullptr;
  char* version = nullptr;
  char* spec = nullptr;
  const bool answers = notify_get_server_info(&name, &vendor, &version, &spec);
  g_free(name);
  g_free(vendor);
  g_free(version);
  g_free(spec);
  return answers;
}

// A direct Notify call on the calling thread (GDBus is thread-safe): the
// round trip never holds up the main loop, and a service that hangs costs
// the reminder thread a few seconds at most.
constexpr int kNotifyTimeoutMs = 5000;

Result<void> notify_over_bus(const std::string& app_name, const std::string& title,
                             const std::string& body, bool audible) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    std::string why = error->message;
    g_error_free(error);
    return fail(why);
  }
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  if (audible) {
    g_variant_builder_add(&hints, "{sv}", "sound-name", g_variant_new_string(kAlertSound));
  } else {
    g_variant_builder_add(&hints, "{sv}", "suppress-sound", g_variant_new_boolean(TRUE));
  }
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
      "org.freedesktop.Notifications", "Notify",
      g_variant_new("(susssasa{sv}i)", app_name.c_str(), 0u, "", title.c_str(), body.c_str(),
                    nullptr, &hints, -1),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kNotifyTimeoutMs, nullptr, &error);
  g_object_unref(bus);
  if (reply == nullptr) {
    std::string why = error->message;
    g_error_free(error);
    return fail(why);
  }
  g_variant_unref(reply);
  return {};
}

}  // namespace

LibnotifyNotifier::LibnotifyNotifier(const std::string& app_name, std::shared_ptr<MainQueue> queue)
    : app_name_(app_name), queue_(std::move(queue)) {
  notify_init(app_name.c_str());
}

LibnotifyNotifier::~LibnotifyNotifier() { notify_uninit(); }

bool LibnotifyNotifier::available() {
  return call_on_main<bool>(*queue_, service_answers, false);
}

Result<void> LibnotifyNotifier::show(const std::string& title, const std::string& body, bool audible) {
  return notify_over_bus(app_name_, title, body, audible);
}

}  // namespace orvane::shell::gtk
