#pragma once
// One running instance per user. The first launch holds an exclusive lock on
// "<runtime dir>/<identifier>.lock" for its whole life and listens on the Unix
// socket "<identifier>.sock" beside it; a later launch finds the lock taken,
// connects, says "show" and ends. This needs no session bus, and the kernel
// drops the lock of a killed instance, whose stale socket the next one
// replaces.

#include <functional>
#include <memory>
#include <string>

typedef struct _GSocketService GSocketService;

namespace orvane::shell::gtk {

struct InstancePaths {
  std::string lock;
  std::string socket;
};

// The paths in g_get_user_runtime_dir() (created 0700 when missing).
InstancePaths instance_paths(const std::string& identifier);

class PrimaryInstance {
 public:
  ~PrimaryInstance();
  PrimaryInstance(const PrimaryInstance&) = delete;
  PrimaryInstance& operator=(const PrimaryInstance&) = delete;

  // Starts accepting hand-overs; `on_show` runs on the main loop for each
  // "show" from a process of this user. Call on the main thread.
  void listen(std::function<void()> on_show);

 private:
  friend class InstanceClaim;
  PrimaryInstance(InstancePaths paths, int lock_fd);

  InstancePaths paths_;
  int lock_fd_;
  GSocketService* service_ = nullptr;
  std::shared_ptr<std::function<void()>> on_show_;  // held weakly by pending reads
};

// The outcome of trying to become the running instance.
struct InstanceClaim {
  // Set when this process holds the lock, or when no lock could be taken at
  // all (then it runs unguarded rather than not at all).
  std::unique_ptr<PrimaryInstance> primary;
  bool another_is_running() const { return primary == nullptr; }

  static InstanceClaim claim(const InstancePaths& paths);
};

// Tells the running instance to show itself. Retries the connection for a
// short while, since that instance may still be starting. False when it
// could not be reached.
bool hand_over_to_primary(const InstancePaths& paths);

}  // namespace orvane::shell::gtk
