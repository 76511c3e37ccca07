#pragma once
// Follows the desktop's dark-style switch through the Settings portal on the
// session bus: reads color-scheme once and then hears its SettingChanged.
// Every call is asynchronous, so the main thread never waits for the portal.

#include <functional>
#include <memory>

#include "shell/gtk/color_scheme.h"

namespace orvane::shell::gtk {

class ColorSchemePortal {
 public:
  // Called on the creating thread's main context: once with the first answer
  // (NoPreference when there is no session bus, no portal or no such setting),
  // then on every change the portal reports.
  using Changed = std::function<void(ColorScheme)>;

  // Starts at once on the calling thread's main context.
  explicit ColorSchemePortal(Changed changed);
  ~ColorSchemePortal();  // cancels what is pending; nothing is reported after it
  ColorSchemePortal(const ColorSchemePortal&) = delete;
  ColorSchemePortal& operator=(const ColorSchemePortal&) = delete;

  struct Follower;  // shared with the calls still pending

 private:
  std::shared_ptr<Follower> follower_;
};

}  // namespace orvane::shell::gtk
