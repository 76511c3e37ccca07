#pragma once
// The update feature's whole state: the status the page sees, the pending
// release and the generation that lets only the newest operation apply its
// outcome, all behind one lock. Nothing of it is written to disk.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "support/json.h"
#include "support/mutex.h"
#include "updates/manifest.h"
#include "updates/update_error.h"

namespace orvane::desktop_updates {

enum class Phase { Idle, Checking, Available, Current, Downloading, Ready, Installing, Installed, Error };

std::string_view phase_text(Phase phase);

struct UpdateStatus {
  Phase phase = Phase::Idle;
  std::string current_version;
  std::optional<std::string> version;
  std::optional<std::string> notes;
  std::optional<std::string> token;
  std::uint64_t downloaded = 0;
  std::optional<std::uint64_t> total;
  std::optional<UpdateError> error;  // of the last failed operation
};

// A release a check found; the download fills `package`.
struct PendingUpdate {
  std::string token;
  ReleaseRecord release;
  std::optional<std::string> package;
};

// The one way to reach a running operation: firing it makes the operation's
// request answer "cancelled" and its transfer stop at the next chance.
class CancelSignal {
 public:
  void fire();
  bool fired() const { return fired_.load(); }
  const std::atomic<bool>& flag() const { return fired_; }
  // The operation has ended, whatever its outcome.
  void finish();
  // Waits until fired or finished; true when fired first.
  bool wait_fired_or_finished();

 private:
  std::atomic<bool> fired_{false};
  Mutex mutex_;
  ConditionVariable changed_;
  bool finished_ ORVANE_GUARDED_BY(mutex_) = false;
};

struct State {
  explicit State(std::string current_version) { status.current_version = std::move(current_version); }

  Mutex mutex;
  UpdateStatus status ORVANE_GUARDED_BY(mutex);
  std::optional<PendingUpdate> pending ORVANE_GUARDED_BY(mutex);
  std::uint64_t run_generation ORVANE_GUARDED_BY(mutex) = 0;
  // The running operation's signal; replaced (and fired) by the next start.
  std::shared_ptr<CancelSignal> cancel_signal ORVANE_GUARDED_BY(mutex);
};

// All eight members, always, in the page's order; absent values are null.
Json update_status_to_json(const UpdateStatus& status);
std::string serialize_update_status(const UpdateStatus& status);

// Back to "idle": fires the running operation's signal and moves the
// generation on, so its outcome is dropped; drops the pending release and
// its package. It emits nothing.
void reset_to_idle(State& state) ORVANE_REQUIRES(state.mutex);

}  // namespace orvane::desktop_updates
