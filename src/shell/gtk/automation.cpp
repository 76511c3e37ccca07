/*
 * Lets a WebDriver session attach to the app's web view. accept_automation connects to the
 * context's automation-started signal with the target as data. Each started session gets the
 * target's name and version. It is told to answer create-web-view with the target's view callback,
 * or null when none is set. Only the target's address is kept, so it must stay alive as long as
 * the context.
 */
#include "shell/gtk/automation.h"

namespace orvane::shell::gtk {
namespace {

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  const auto& target = *static_cast<const AutomationTarget*>(data);
  // An empty view callback answers null rather than being called.
  return target.view ? target.view() : nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  const auto& target = *static_cast<const AutomationTarget*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, target.name.c_str());
  webkit_application_info_set_version(info, target.major, target.minor, target.patch);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  // The same target pointer is passed on, so every session's view comes from this one target.
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

}  // namespace

void accept_automation(WebKitWebContext* context, const AutomationTarget& target) {
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started),
                   const_cast<AutomationTarget*>(&target));
}

}  // namespace orvane::shell::gtk
