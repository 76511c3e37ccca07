/*
 * Makes a web view refuse anything that would leave its page: navigations must pass a caller's
 * rule, new-window requests get no view, responses the view cannot show are ignored rather than
 * downloaded, and context-menu items that open or download elsewhere are removed. The rule is
 * passed to the decide-policy handler by address, so it must live as long as the view. Every
 * policy decision is settled here with use or ignore.
 */
#include "shell/gtk/navigation_guard.h"

namespace orvane::shell::gtk {
namespace {

bool navigation_allowed(WebKitPolicyDecision* decision, const NavigationRule& rule) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // A null URI or an empty rule denies, so an empty std::function is never called.
  return uri != nullptr && rule && rule(uri);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  const auto& rule = *static_cast<const NavigationRule*>(data);
  bool allow = false;
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      // Subframes arrive here too and cannot be told apart: one rule for all.
      allow = navigation_allowed(decision, rule);
      break;
    // New windows are refused at the policy stage; on_create covers the path that skips it.
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      allow = false;
      break;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      // What the view cannot show would become a download.
      allow = webkit_response_policy_decision_is_mime_type_supported(
          WEBKIT_RESPONSE_POLICY_DECISION(decision));
      break;
    // Any other decision type is denied.
    default:
      allow = false;
      break;
  }
  if (allow) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  // TRUE marks the decision as handled, so WebKit applies no default of its own.
  return TRUE;
}

// window.open() with a user gesture skips the policy check and asks here.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// True for the menu actions that would open a link, image, frame, video or audio in another window
// or save it to disk.
bool is_escape_hatch(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
      return true;
    default:
      return false;
  }
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                         gpointer) {
  // Walks from the end because removing an item shifts the ones after it. With 3 items i takes 2,
  // 1, 0; with none the loop does not run.
  for (guint i = webkit_context_menu_get_n_items(menu); i-- > 0;) {
    WebKitContextMenuItem* item = webkit_context_menu_get_item_at_position(menu, i);
    if (is_escape_hatch(webkit_context_menu_item_get_stock_action(item))) {
      webkit_context_menu_remove(menu, item);
    }
  }
  // TRUE cancels the menu when nothing is left to show.
  return webkit_context_menu_get_n_items(menu) == 0;  // show what is left, if anything
}

}  // namespace

void guard_navigation(WebKitWebView* view, const NavigationRule& rule) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy),
                   const_cast<NavigationRule*>(&rule));
  // Returning null from "create" means no new view is made.
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

}  // namespace orvane::shell::gtk
