#pragma once
// The one road every command from a page takes: the permission check, the
// strict reading of the argument object, the framework keys that the shell
// answers itself, and then the program's dispatcher. Toolkit-free, so the
// GTK shell and the headless test shell share it. Main thread only.
// The argument text it is given may hold a passphrase: it is zeroed once
// read, and for the commands that may carry one the main thread's vector
// registers are zeroed too.

#include <string>
#include <string_view>

#include "config/app_config.h"
#include "shell/event_hub.h"
#include "shell/invocation.h"
#include "shell/shell.h"

namespace orvane::shell {

// Who sent a command: the window's label and the address of the page it
// shows at that moment.
struct Caller {
  std::string window_label;
  std::string page_uri;
};

// Answers of the notification plug-in's two framework keys.
class NotificationPermission {
 public:
  virtual ~NotificationPermission() = default;
  virtual bool is_granted() = 0;
  virtual std::string request() = 0;  // "granted", "denied" or "default"
};

class CommandGate {
 public:
  CommandGate(const config::GrantTable& grants, EventHub& events, AppHandlers& handlers,
              Shell& shell, NotificationPermission& notifications);

  // A task command's argument text is handed on unread, so the main thread
  // spends nothing on its size; every other one is read here.
  void handle(const Caller& caller, std::string key, std::string args_json, Responder responder);

  // Whether the message for `key` may hold a secret, so that the thread
  // that copied it (its text, its answer) must zero its vector registers.
  // The framework keys carry none.
  bool holds_secrets(std::string_view key) const;

  // The shell's text for a name nobody handles.
  static std::string unknown_command_text(std::string_view key);

 private:
  bool is_local(const Caller& caller) const;
  void framework_command(Invocation& call);

  const config::GrantTable& grants_;
  EventHub& events_;
  AppHandlers& handlers_;
  Shell& shell_;
  NotificationPermission& notifications_;
};

}  // namespace orvane::shell
