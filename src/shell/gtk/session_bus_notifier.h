#pragma once
// Desktop notifications through the freedesktop notification service on the
// session bus. Whether the service is there is followed on the main loop
// (its name's owner, and that the owner answers), so the answer costs no
// round trip: a service that hangs never holds up the window. show() is a
// direct D-Bus call on the caller's thread.

#include <memory>
#include <string>

#include "config/app_config.h"
#include "shell/command_gate.h"
#include "shell/shell.h"

namespace orvane::shell::gtk {

class SessionBusNotifier final : public Notifier, public NotificationPermission {
 public:
  // Main thread. The product name is what the service shows as the sender;
  // the identifier names both the installed icon and the desktop entry
  // (packaging/), by which the service shows the program's icon and groups
  // its notifications. Touches no bus: until follow_service() the service
  // counts as not there.
  explicit SessionBusNotifier(const config::Identity& identity);
  ~SessionBusNotifier() override;  // main thread
  SessionBusNotifier(const SessionBusNotifier&) = delete;
  SessionBusNotifier& operator=(const SessionBusNotifier&) = delete;

  // Main thread, once: from here on the service is followed on the
  // thread-default main context. The watch connects to the session bus on a
  // GLib worker thread, so the shell calls this only once the web view is
  // built (see GtkShell::start).
  void follow_service();

  // The last answer of the watch, from any thread: a running service that
  // answered, or one the bus can start on demand.
  bool available() override;
  Result<void> show(const std::string& title, const std::string& body, bool audible) override;

  // The notification plug-in's answers for the page.
  bool is_granted() override { return available(); }
  std::string request() override { return available() ? "granted" : "denied"; }

  struct ServiceWatch;

 private:
  std::string app_name_;
  std::string app_id_;
  std::shared_ptr<ServiceWatch> watch_;
};

}  // namespace orvane::shell::gtk
