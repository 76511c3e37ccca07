/*
 * Builds the page's web view: page_settings and an autoplay policy go in as construction
 * properties, and a permission handler decides each request from the NotificationPermission given
 * in the options.
 */
#include "shell/gtk/web_view.h"

namespace orvane::shell::gtk {
namespace {

WebKitSettings* page_settings(const WebViewOptions& options) {
  WebKitSettings* settings = webkit_settings_new();
  // Acceleration stays off unless the option asks for WebKit's own default policy.
  if (!options.webkit_default_acceleration) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, options.automation);
  webkit_settings_set_enable_javascript(settings, options.javascript);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  return settings;
}

// Only the page's own notifications may be allowed, and only when the
// desktop can show them; camera, location and the rest are never granted.
gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer data) {
  auto* notifications = static_cast<NotificationPermission*>(data);
  // A null permission object denies even notification requests; returning TRUE tells WebKit the
  // request was decided here.
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request) && notifications != nullptr &&
      notifications->is_granted()) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

}  // namespace

WebKitWebView* create_web_view(WebKitWebContext* context, WebKitUserContentManager* content,
                               const WebViewOptions& options) {
  WebKitSettings* settings = page_settings(options);
  WebKitWebsitePolicies* policies =
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,
                                            "web-context", context,
                                            "user-content-manager", content,
                                            "settings", settings,
                                            "website-policies", policies,
                                            "is-controlled-by-automation", options.automation ? TRUE : FALSE,
                                            nullptr));
  // The view holds these through its properties, so the references made here are released.
  g_object_unref(policies);
  g_object_unref(settings);
  // The raw pointer is the handler's data for the view's whole life, which is why the option must
  // outlive the view.
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request),
                   options.notifications);
  return view;
}

}  // namespace orvane::shell::gtk
