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

Result<void> show_now(const std::string& title, const std::string& body, bool audible) {
  NotifyNotification* note = notify_notification_new(title.c_str(), body.c_str(), nullptr);
  if (audible) {
    notify_notification_set_hint(note, "sound-name", g_variant_new_string(kAlertSound));
  } else {
    notify_notification_set_hint(note, "suppress-sound", g_variant_new_boolean(TRUE));
  }
  GError* error = nullptr;
  const bool shown = notify_notification_show(note, &error);
  g_object_unref(note);
  if (shown) return {};
  std::string why = error ? error->message : "notification not shown";
  g_clear_error(&error);
  return fail(why);
}

}  // namespace

LibnotifyNotifier::LibnotifyNotifier(const std::string& app_name, std::shared_ptr<MainQueue> queue)
    : queue_(std::move(queue)) {
  notify_init(app_name.c_str());
}

LibnotifyNotifier::~LibnotifyNotifier() { notify_uninit(); }

bool LibnotifyNotifier::available() {
  return call_on_main<bool>(*queue_, service_answers, false);
}

Result<void> LibnotifyNotifier::show(const std::string& title, const std::string& body, bool audible) {
  return call_on_main<Result<void>>(
      *queue_, [&] { return show_now(title, body, audible); }, fail("unavailable"));
}

}  // namespace orvane::shell::gtk
