#include "shell/gtk/session_events.h"

#include <unistd.h>

#include <cstdlib>

namespace orvane::shell::gtk {
namespace {

constexpr char kLogind[] = "org.freedesktop.login1";
constexpr char kManagerPath[] = "/org/freedesktop/login1";
constexpr char kManager[] = "org.freedesktop.login1.Manager";
constexpr char kSession[] = "org.freedesktop.login1.Session";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
// logind answers at once or not at all; a hung bus must not hold up start.
constexpr int kCallTimeoutMs = 3000;

Result<std::string> call_for_path(GDBusConnection* bus, const char* method, GVariant* args) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(bus, kLogind, kManagerPath, kManager, method, args,
                                                G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                kCallTimeoutMs, nullptr, &error);
  if (reply == nullptr) {
    std::string why = error->message;
    g_error_free(error);
    return fail(why);
  }
  const char* path = nullptr;
  g_variant_get(reply, "(&o)", &path);
  std::string found = path;
  g_variant_unref(reply);
  return found;
}

// By our process first; a program started by the user's service manager
// sits outside the session's scope, and then the session's id names it.
Result<std::string> our_session_path(GDBusConnection* bus) {
  auto by_pid = call_for_path(bus, "GetSessionByPID", g_variant_new("(u)", static_cast<guint32>(getpid())));
  if (by_pid) return by_pid;
  const char* id = std::getenv("XDG_SESSION_ID");
  if (id == nullptr || *id == '\0') return by_pid;
  return call_for_path(bus, "GetSession", g_variant_new("(s)", id));
}

}  // namespace

Result<std::unique_ptr<SessionEvents>> SessionEvents::watch(Changed changed) {
  // A connection of our own rather than the shared one: it lives exactly as
  // long as the watch, and nothing else we do depends on the system bus.
  GError* error = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
  GDBusConnection* bus = nullptr;
  if (address != nullptr) {
    bus = g_dbus_connection_new_for_address_sync(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
  }
  if (bus == nullptr) {
    std::string why = error->message;
    g_error_free(error);
    return fail("system bus: " + why);
  }
  auto session = our_session_path(bus);
  if (!session) {
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return fail("login session: " + session.error());
  }
  std::unique_ptr<SessionEvents> events(new SessionEvents(bus, std::move(*session), std::move(changed)));
  events->subscribe(kManager, "PrepareForSleep", kManagerPath);
  events->subscribe(kManager, "SessionRemoved", kManagerPath);
  events->subscribe(kSession, "Lock", events->session_path_.c_str());
  events->subscribe(kProperties, "PropertiesChanged", events->session_path_.c_str());
  return events;
}

SessionEvents::SessionEvents(GDBusConnection* bus, std::string session_path, Changed changed)
    : bus_(bus), session_path_(std::move(session_path)), changed_(std::move(changed)) {}

SessionEvents::~SessionEvents() {
  for (guint id : subscriptions_) g_dbus_connection_signal_unsubscribe(bus_, id);
  g_dbus_connection_close_sync(bus_, nullptr, nullptr);
  g_object_unref(bus_);
}

void SessionEvents::subscribe(const char* interface, const char* member, const char* path) {
  subscriptions_.push_back(g_dbus_connection_signal_subscribe(
      bus_, kLogind, interface, member, path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_signal, this,
      nullptr));
}

void SessionEvents::on_signal(GDBusConnection*, const char*, const char*, const char*,
                              const char* member, GVariant* parameters, gpointer self) {
  static_cast<SessionEvents*>(self)->handle(member, parameters);
}

void SessionEvents::handle(std::string_view member, GVariant* parameters) {
  if (member == "PrepareForSleep" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) {
    gboolean sleeping = FALSE;
    g_variant_get(parameters, "(b)", &sleeping);
    return changed_(sleeping ? "suspend" : "resume");
  }
  if (member == "SessionRemoved" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(so)"))) {
    const char* path = nullptr;
    g_variant_get(parameters, "(&s&o)", nullptr, &path);
    if (session_path_ == path) changed_("log-off");
    return;
  }
  if (member == "Lock") return changed_("lock");
  if (member != "PropertiesChanged" ||
      !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) {
    return;
  }
  // Desktops that lock on their own set LockedHint; a user switch or a
  // disconnected remote session makes the session inactive.
  const char* changed_interface = nullptr;
  GVariant* values = nullptr;
  g_variant_get(parameters, "(&s@a{sv}@as)", &changed_interface, &values, nullptr);
  if (std::string_view(changed_interface) == kSession) {
    gboolean flag = FALSE;
    const char* state = nullptr;
    if (g_variant_lookup(values, "LockedHint", "b", &flag) && flag) changed_("lock");
    if (g_variant_lookup(values, "Active", "b", &flag) && !flag) changed_("disconnect");
    if (g_variant_lookup(values, "State", "&s", &state) && std::string_view(state) == "closing") {
      changed_("log-off");
    }
  }
  g_variant_unref(values);
}

}  // namespace orvane::shell::gtk
