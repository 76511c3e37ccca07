#include "shell/gtk/session_events.h"

#include <gio/gio.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "shell/gtk/callback_hold.h"

namespace orvane::shell::gtk {

// Shared by the watch and every callback it has outstanding; main context
// only.
struct SessionEvents::Core {
  Changed changed;
  Settled settled;
  GCancellable* cancellable = g_cancellable_new();
  GDBusConnection* bus = nullptr;
  std::string session_path;
  std::vector<guint> subscriptions;
  bool ended = false;

  ~Core() {
    g_object_unref(cancellable);
    if (bus != nullptr) {
      g_dbus_connection_close(bus, nullptr, nullptr, nullptr);
      g_object_unref(bus);
    }
  }

  void settle(Result<void> watching) {
    if (ended || !settled) return;
    Settled done = std::move(settled);
    settled = nullptr;
    done(std::move(watching));
  }
};

namespace {

using Core = SessionEvents::Core;

constexpr char kLogind[] = "org.freedesktop.login1";
constexpr char kManagerPath[] = "/org/freedesktop/login1";
constexpr char kManager[] = "org.freedesktop.login1.Manager";
constexpr char kSession[] = "org.freedesktop.login1.Session";
constexpr char kAutoSessionPath[] = "/org/freedesktop/login1/session/auto";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
// logind answers at once or not at all; one that does not answer in time
// counts as unreachable.
constexpr int kCallTimeoutMs = 3000;

// A callback's hold on the watch.
using Hold = std::shared_ptr<Core>;

void handle(Core& core, std::string_view member, GVariant* parameters) {
  const SessionEvents::Changed& changed = core.changed;
  if (member == "PrepareForSleep" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) {
    gboolean sleeping = FALSE;
    g_variant_get(parameters, "(b)", &sleeping);
    return changed(sleeping ? "suspend" : "resume");
  }
  if (member == "SessionRemoved" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(so)"))) {
    const char* path = nullptr;
    g_variant_get(parameters, "(&s&o)", nullptr, &path);
    if (core.session_path == path) changed("log-off");
    return;
  }
  if (member == "Lock") return changed("lock");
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
    if (g_variant_lookup(values, "LockedHint", "b", &flag) && flag) changed("lock");
    if (g_variant_lookup(values, "Active", "b", &flag) && !flag) changed("disconnect");
    if (g_variant_lookup(values, "State", "&s", &state) && std::string_view(state) == "closing") {
      changed("log-off");
    }
  }
  g_variant_unref(values);
}

void on_signal(GDBusConnection*, const char*, const char*, const char*, const char* member,
               GVariant* parameters, gpointer data) {
  Core& core = **static_cast<Hold*>(data);
  if (!core.ended) handle(core, member, parameters);
}

void subscribe(const Hold& core, const char* interface, const char* member, const char* path) {
  core->subscriptions.push_back(g_dbus_connection_signal_subscribe(
      core->bus, kLogind, interface, member, path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_signal,
      hold(core), release<Core>));
}

// A finished call's reply, which the caller unrefs; the error's text otherwise.
Result<GVariant*> call_reply(GObject* bus, GAsyncResult* result) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  if (reply != nullptr) return reply;
  std::string why = error->message;
  g_error_free(error);
  return fail(why);
}

void on_matches_in_place(GObject* bus, GAsyncResult* result, gpointer data) {
  Hold core = take<Core>(data);
  auto reply = call_reply(bus, result);
  if (reply) g_variant_unref(*reply);
  if (core->ended) return;
  if (!reply) return core->settle(fail("system bus: " + reply.error()));
  core->settle({});
}

void subscribe_all(const Hold& core) {
  subscribe(core, kManager, "PrepareForSleep", kManagerPath);
  subscribe(core, kManager, "SessionRemoved", kManagerPath);
  subscribe(core, kSession, "Lock", core->session_path.c_str());
  subscribe(core, kProperties, "PropertiesChanged", core->session_path.c_str());
  // Subscribing sends the bus its match rules without waiting for them. The
  // bus handles one connection's messages in order, so once it answered a
  // later question every rule is in place and no signal can slip past.
  g_dbus_connection_call(core->bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus", "GetId", nullptr, G_VARIANT_TYPE("(s)"),
                         G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, core->cancellable,
                         on_matches_in_place, hold(core));
}

// The session's path from a Manager method answering "(o)".
void ask_for_path(const Hold& core, const char* method, GVariant* args, GAsyncReadyCallback done) {
  g_dbus_connection_call(core->bus, kLogind, kManagerPath, kManager, method, args,
                         G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs,
                         core->cancellable, done, hold(core));
}

// The path of a reply; the reason otherwise.
Result<std::string> path_reply(GObject* bus, GAsyncResult* result) {
  auto reply = call_reply(bus, result);
  if (!reply) return fail(reply.error());
  const char* path = nullptr;
  g_variant_get(*reply, "(&o)", &path);
  std::string found = path;
  g_variant_unref(*reply);
  return found;
}

void on_session_by_id(GObject* bus, GAsyncResult* result, gpointer data) {
  Hold core = take<Core>(data);
  auto path = path_reply(bus, result);
  if (core->ended) return;
  if (!path) return core->settle(fail("login session: " + path.error()));
  core->session_path = std::move(*path);
  subscribe_all(core);
}

// Last, the session our environment names.
void ask_by_environment(const Hold& core, const std::string& why) {
  const char* id = std::getenv("XDG_SESSION_ID");
  if (id == nullptr || *id == '\0') return core->settle(fail("login session: " + why));
  ask_for_path(core, "GetSession", g_variant_new("(s)", id), on_session_by_id);
}

// The Id of logind's "auto" session: the caller's own, or else the user's
// graphical session. Signals go out on the session's real path only, so the
// path is asked for by that id.
void on_auto_session_id(GObject* bus, GAsyncResult* result, gpointer data) {
  Hold core = take<Core>(data);
  auto finished = call_reply(bus, result);
  if (core->ended) {
    if (finished) g_variant_unref(*finished);
    return;
  }
  if (!finished) return ask_by_environment(core, finished.error());
  GVariant* reply = *finished;
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  std::string id;
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) id = g_variant_get_string(value, nullptr);
  g_variant_unref(value);
  g_variant_unref(reply);
  if (id.empty()) return ask_by_environment(core, "no session id");
  ask_for_path(core, "GetSession", g_variant_new("(s)", id.c_str()), on_session_by_id);
}

// By our process first. A program the desktop starts through the user's
// service manager sits outside the session's scope, often without
// XDG_SESSION_ID; logind's "auto" session then names the user's graphical
// session.
void on_session_by_pid(GObject* bus, GAsyncResult* result, gpointer data) {
  Hold core = take<Core>(data);
  auto path = path_reply(bus, result);
  if (core->ended) return;
  if (path) {
    core->session_path = std::move(*path);
    return subscribe_all(core);
  }
  g_dbus_connection_call(core->bus, kLogind, kAutoSessionPath, kProperties, "Get",
                         g_variant_new("(ss)", kSession, "Id"), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, core->cancellable,
                         on_auto_session_id, hold(core));
}

void on_connected(GObject*, GAsyncResult* result, gpointer data) {
  Hold core = take<Core>(data);
  GError* error = nullptr;
  GDBusConnection* bus = g_dbus_connection_new_for_address_finish(result, &error);
  if (core->ended) {
    if (bus != nullptr) {
      g_dbus_connection_close(bus, nullptr, nullptr, nullptr);
      g_object_unref(bus);
    }
    if (error != nullptr) g_error_free(error);
    return;
  }
  if (bus == nullptr) {
    std::string why = error->message;
    g_error_free(error);
    return core->settle(fail("system bus: " + why));
  }
  core->bus = bus;
  ask_for_path(core, "GetSessionByPID", g_variant_new("(u)", static_cast<guint32>(getpid())),
               on_session_by_pid);
}

gboolean settle_unreachable(gpointer data) {
  Hold& core = *static_cast<Hold*>(data);
  core->settle(fail("system bus: no address"));
  return G_SOURCE_REMOVE;
}

}  // namespace

std::unique_ptr<SessionEvents> SessionEvents::watch(Changed changed, Settled settled) {
  auto core = std::make_shared<Core>();
  core->changed = std::move(changed);
  core->settled = std::move(settled);
  // A connection of our own rather than the shared one: it lives exactly as
  // long as the watch, and nothing else we do depends on the system bus.
  // Finding the address reads the environment only.
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
  if (address == nullptr) {
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, settle_unreachable, hold(core), release<Core>);
  } else {
    g_dbus_connection_new_for_address(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, core->cancellable, on_connected, hold(core));
    g_free(address);
  }
  return std::unique_ptr<SessionEvents>(new SessionEvents(std::move(core)));
}

SessionEvents::~SessionEvents() {
  core_->ended = true;
  g_cancellable_cancel(core_->cancellable);
  for (guint id : core_->subscriptions) g_dbus_connection_signal_unsubscribe(core_->bus, id);
  core_->subscriptions.clear();
}

const std::string& SessionEvents::session_path() const { return core_->session_path; }

}  // namespace orvane::shell::gtk
