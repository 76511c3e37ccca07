#pragma once
// Desktop notifications through the freedesktop notification service
// (libnotify for the service check, a direct D-Bus call to show). Safe from
// any thread: show() runs on the caller's thread, available() on the main
// thread.

#include <memory>
#include <string>

#include "shell/command_gate.h"
#include "shell/gtk/main_queue.h"
#include "shell/shell.h"

namespace orvane::shell::gtk {

class LibnotifyNotifier final : public Notifier, public NotificationPermission {
 public:
  // Main thread; `app_name` is what the service shows as the sender.
  LibnotifyNotifier(const std::string& app_name, std::shared_ptr<MainQueue> queue);
  ~LibnotifyNotifier() override;

  // Whether a notification service answers on the session bus now.
  bool available() override;
  Result<void> show(const std::string& title, const std::string& body, bool audible) override;

  // The notification plug-in's answers for the page.
  bool is_granted() override { return available(); }
  std::string request() override { return available() ? "granted" : "denied"; }

 private:
  std::string app_name_;
  std::shared_ptr<MainQueue> queue_;
};

}  // namespace orvane::shell::gtk
