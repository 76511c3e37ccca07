#pragma once
// The session and power changes after which the private log must not stay
// open, as systemd-logind reports them on the system bus: our session
// locked, closed or made inactive (user switch, disconnect), and the machine
// about to sleep or just woken. Everything runs on the main context of the
// thread that starts the watch, without waiting there for the bus.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "support/result.h"

namespace orvane::shell::gtk {

class SessionEvents {
 public:
  // `what` names the change: "lock", "log-off", "disconnect", "suspend",
  // "resume". Unlocking and becoming active again are not reported.
  using Changed = std::function<void(std::string_view what)>;
  // Once: the watch is in place, or it cannot be (the system bus, logind or
  // our session cannot be reached, or logind does not answer in time).
  using Settled = std::function<void(Result<void> watching)>;

  // Starts connecting, finding our session and subscribing, all
  // asynchronously; returns at once, `settled` always runs later.
  static std::unique_ptr<SessionEvents> watch(Changed changed, Settled settled);
  // Unsubscribes. A watch still being set up ends without `settled`.
  ~SessionEvents();
  SessionEvents(const SessionEvents&) = delete;
  SessionEvents& operator=(const SessionEvents&) = delete;

  // Our session's object path once found, empty before.
  const std::string& session_path() const;

  struct Core;

 private:
  explicit SessionEvents(std::shared_ptr<Core> core) : core_(std::move(core)) {}
  std::shared_ptr<Core> core_;
};

}  // namespace orvane::shell::gtk
