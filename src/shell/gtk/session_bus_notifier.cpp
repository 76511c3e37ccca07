#include "shell/gtk/session_bus_notifier.h"

#include <gio/gio.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace orvane::shell::gtk {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kServicePath[] = "/org/freedesktop/Notifications";

// Shared by the name watch and the calls it has outstanding; main thread,
// except `reachable`.
struct SessionBusNotifier::ServiceWatch {
  std::atomic<bool> reachable{false};
  guint watcher = 0;
  // Bumped by every change of the name's owner: an answer that arrives for
  // an older owner is ignored.
  std::uint64_t owner_generation = 0;
  GCancellable* pending = nullptr;  // the outstanding question, if any
  bool ended = false;
  bool told_missing = false;  // said once per absence, not on every look

  void cancel_pending() {
    if (pending == nullptr) return;
    g_cancellable_cancel(pending);
    g_clear_object(&pending);
  }
};

namespace {

using ServiceWatch = SessionBusNotifier::ServiceWatch;

// The freedesktop sound theme's name for a plain alert.
constexpr char kAlertSound[] = "message-new-instant";
// A service that takes longer to say who it is counts as not there.
constexpr int kProbeTimeoutMs = 5000;

// What a reply callback needs: the watch (kept alive by this) and which
// owner it asked about.
struct Question {
  std::shared_ptr<ServiceWatch> watch;
  std::uint64_t generation;
  GCancellable* cancellable;  // owned
};

// What the watch found, and one line on standard error when the service
// is found missing (again, after it had been there).
void found(ServiceWatch& watch, bool reachable, const char* why) {
  watch.reachable = reachable;
  if (reachable) {
    watch.told_missing = false;
  } else if (!watch.told_missing) {
    watch.told_missing = true;
    std::fprintf(stderr,
                 "orvane: no desktop notification service (%s: %s); reminders are not shown as "
                 "notifications, everything else works without it\n",
                 kService, why);
  }
}

// True when the reply is the current question's; clears the pending mark.
bool still_current(Question& question) {
  ServiceWatch& watch = *question.watch;
  const bool current = !watch.ended && !g_cancellable_is_cancelled(question.cancellable) &&
                       watch.owner_generation == question.generation;
  if (current && watch.pending == question.cancellable) g_clear_object(&watch.pending);
  return current;
}

void ask(GDBusConnection* bus, const std::shared_ptr<ServiceWatch>& watch, const char* destination,
         const char* path, const char* interface, const char* method, const char* reply_type,
         GAsyncReadyCallback done) {
  watch->cancel_pending();
  watch->pending = g_cancellable_new();
  auto* question = new Question{watch, watch->owner_generation, G_CANCELLABLE(g_object_ref(watch->pending))};
  g_dbus_connection_call(bus, destination, path, interface, method, nullptr,
                         G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                         kProbeTimeoutMs, question->cancellable, done, question);
}

void on_server_information(GObject* bus, GAsyncResult* result, gpointer data) {
  auto* question = static_cast<Question*>(data);
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
  if (still_current(*question)) found(*question->watch, reply != nullptr, "it does not answer");
  if (reply != nullptr) g_variant_unref(reply);
  g_object_unref(question->cancellable);
  delete question;
}

void on_activatable_names(GObject* bus, GAsyncResult* result, gpointer data) {
  auto* question = static_cast<Question*>(data);
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
  bool startable = false;
  if (reply != nullptr) {
    GVariantIter* names = nullptr;
    const char* name = nullptr;
    g_variant_get(reply, "(as)", &names);
    while (g_variant_iter_loop(names, "&s", &name)) startable = startable || std::string_view(name) == kService;
    g_variant_iter_free(names);
    g_variant_unref(reply);
  }
  if (still_current(*question)) found(*question->watch, startable, "not on the session bus");
  g_object_unref(question->cancellable);
  delete question;
}

// A new owner counts once it has said who it is.
void on_appeared(GDBusConnection* bus, const char*, const char* owner, gpointer data) {
  auto watch = *static_cast<std::shared_ptr<ServiceWatch>*>(data);
  ++watch->owner_generation;
  watch->reachable = false;
  ask(bus, watch, owner, kServicePath, kService, "GetServerInformation", "(ssss)",
      on_server_information);
}

// Gone: still there in effect when the bus starts it for the next Notify.
void on_vanished(GDBusConnection* bus, const char*, gpointer data) {
  auto watch = *static_cast<std::shared_ptr<ServiceWatch>*>(data);
  ++watch->owner_generation;
  watch->reachable = false;
  watch->cancel_pending();
  if (bus == nullptr) return found(*watch, false, "no session bus");
  ask(bus, watch, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "ListActivatableNames", "(as)", on_activatable_names);
}

void release_watch(gpointer data) { delete static_cast<std::shared_ptr<ServiceWatch>*>(data); }

// A direct Notify call on the calling thread (GDBus is thread-safe): the
// round trip never holds up the main loop, and a service that hangs costs
// the reminder thread a few seconds at most.
constexpr int kNotifyTimeoutMs = 5000;

Result<void> notify_over_bus(const std::string& app_name, const std::string& app_id,
                             const std::string& title, const std::string& body, bool audible) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    std::string why = error->message;
    g_error_free(error);
    return fail(why);
  }
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(app_id.c_str()));
  if (audible) {
    g_variant_builder_add(&hints, "{sv}", "sound-name", g_variant_new_string(kAlertSound));
  } else {
    g_variant_builder_add(&hints, "{sv}", "suppress-sound", g_variant_new_boolean(TRUE));
  }
  GVariant* reply = g_dbus_connection_call_sync(
      bus, kService, kServicePath, kService, "Notify",
      g_variant_new("(susssasa{sv}i)", app_name.c_str(), 0u, app_id.c_str(), title.c_str(),
                    body.c_str(), nullptr, &hints, -1),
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

SessionBusNotifier::SessionBusNotifier(const config::Identity& identity)
    : app_name_(identity.product_name),
      app_id_(identity.identifier),
      watch_(std::make_shared<ServiceWatch>()) {}

void SessionBusNotifier::follow_service() {
  if (watch_->watcher != 0) return;
  watch_->watcher = g_bus_watch_name(G_BUS_TYPE_SESSION, kService, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                     on_appeared, on_vanished,
                                     new std::shared_ptr<ServiceWatch>(watch_), release_watch);
}

SessionBusNotifier::~SessionBusNotifier() {
  watch_->ended = true;
  watch_->cancel_pending();
  if (watch_->watcher != 0) g_bus_unwatch_name(watch_->watcher);
}

bool SessionBusNotifier::available() { return watch_->reachable; }

Result<void> SessionBusNotifier::show(const std::string& title, const std::string& body, bool audible) {
  return notify_over_bus(app_name_, app_id_, title, body, audible);
}

}  // namespace orvane::shell::gtk
