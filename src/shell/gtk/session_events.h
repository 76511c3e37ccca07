#pragma once
// The session and power changes after which the private log must not stay
// open, as systemd-logind reports them on the system bus: our session
// locked, closed or made inactive (user switch, disconnect), and the machine
// about to sleep or just woken.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gio/gio.h>

#include "support/result.h"

namespace orvane::shell::gtk {

class SessionEvents {
 public:
  // `what` names the change: "lock", "log-off", "disconnect", "suspend",
  // "resume". Unlocking and becoming active again are not reported.
  using Changed = std::function<void(std::string_view what)>;

  // Finds our session and subscribes, on the calling thread's main context.
  // Fails when the system bus, logind or our session cannot be reached.
  static Result<std::unique_ptr<SessionEvents>> watch(Changed changed);
  ~SessionEvents();  // unsubscribes
  SessionEvents(const SessionEvents&) = delete;
  SessionEvents& operator=(const SessionEvents&) = delete;

  const std::string& session_path() const { return session_path_; }

 private:
  SessionEvents(GDBusConnection* bus, std::string session_path, Changed changed);
  void subscribe(const char* interface, const char* member, const char* path);
  static void on_signal(GDBusConnection*, const char* sender, const char* path,
                        const char* interface, const char* member, GVariant* parameters,
                        gpointer self);
  void handle(std::string_view member, GVariant* parameters);

  GDBusConnection* bus_;
  std::string session_path_;
  Changed changed_;
  std::vector<guint> subscriptions_;
};

}  // namespace orvane::shell::gtk
