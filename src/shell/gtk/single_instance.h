#pragma once
// One running instance per user. The first launch holds an exclusive lock on
// "<runtime dir>/<identifier>.lock" for its whole life and listens on the Unix
// socket "<identifier>.sock" beside it; a later launch finds the lock taken,
// connects, says "show" and ends. This needs no session bus, and the kernel
// drops the lock of a killed instance, whose stale socket the next one
// replaces. Without the lock there is no guard at all, so a lock that cannot
// be set up stops the program instead.

#include <functional>
#include <memory>
#include <string>

#include "support/result.h"

typedef struct _GSocketService GSocketService;

namespace orvane::shell::gtk {

struct InstancePaths {
  std::string lock;
  std::string socket;
};

// The paths in `runtime_folder`, which the caller has checked
// (user_runtime_folder).
InstancePaths instance_paths(const std::string& runtime_folder, const std::string& identifier);

class PrimaryInstance {
 public:
  ~PrimaryInstance();
  PrimaryInstance(const PrimaryInstance&) = delete;
  PrimaryInstance& operator=(const PrimaryInstance&) = delete;

  // Starts accepting hand-overs; `on_show` runs on the main loop for each
  // "show" from a process of this user. Call on the main thread.
  void listen(std::function<void()> on_show);

 private:
  friend struct InstanceClaim;
  PrimaryInstance(InstancePaths paths, int lock_fd);

  InstancePaths paths_;
  int lock_fd_;
  GSocketService* service_ = nullptr;
  std::shared_ptr<std::function<void()>> on_show_;  // held weakly by pending reads
};

// The outcome of trying to become the running instance.
struct InstanceClaim {
  // Set when this process holds the lock.
  std::unique_ptr<PrimaryInstance> primary;
  bool another_is_running() const { return primary == nullptr; }

  // An error when the lock cannot be opened or taken, or its file is not a
  // plain file of this user (a symbolic link, another user's file): then
  // nothing keeps a second instance out, and the caller must not start.
  static Result<InstanceClaim> claim(const InstancePaths& paths);
};

// Tells the running instance to show itself. Retries the connection for a
// short while, since that instance may still be starting. False when it
// could not be reached.
bool hand_over_to_primary(const InstancePaths& paths);

}  // namespace orvane::shell::gtk
