/*
 * Turns the update status into the JSON object the page reads, implements the cancel signal's
 * wait, and resets the shared state to idle. The signal keeps fired_ atomic so it can be read
 * without the lock, but it also changes fired_ under the mutex so a waiter between its check and
 * its wait cannot miss the wake-up.
 */
#include "updates/state.h"

namespace orvane::desktop_updates {
namespace {

Json text_or_null(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

}  // namespace

std::string_view phase_text(Phase phase) {
  switch (phase) {
    case Phase::Idle: return "idle";
    case Phase::Checking: return "checking";
    case Phase::Available: return "available";
    case Phase::Current: return "current";
    case Phase::Downloading: return "downloading";
    case Phase::Ready: return "ready";
    case Phase::Installing: return "installing";
    case Phase::Installed: return "installed";
    case Phase::Error: return "error";
  }
  // This is reached only for a value outside the enumerators.
  std::abort();
}

Json update_status_to_json(const UpdateStatus& status) {
  Json object = Json::object();
  object["phase"] = phase_text(status.phase);
  object["currentVersion"] = status.current_version;
  object["version"] = text_or_null(status.version);
  object["notes"] = text_or_null(status.notes);
  object["token"] = text_or_null(status.token);
  object["downloaded"] = status.downloaded;
  object["total"] = status.total ? Json(*status.total) : Json(nullptr);
  object["error"] = status.error ? Json(update_error_text(*status.error)) : Json(nullptr);
  return object;
}

std::string serialize_update_status(const UpdateStatus& status) {
  return to_json_text(update_status_to_json(status));
}

void CancelSignal::fire() {
  MutexLock lock(mutex_);
  // The store happens under the mutex even though the flag is atomic; otherwise the notify could
  // land between the waiter's predicate check and its sleep.
  fired_.store(true);
  changed_.notify_all();
}

void CancelSignal::finish() {
  MutexLock lock(mutex_);
  finished_ = true;
  changed_.notify_all();
}

bool CancelSignal::wait_fired_or_finished() {
  MutexLock lock(mutex_);
  // The predicate is re-checked after every wake-up, so spurious wake-ups return nothing.
  changed_.wait(mutex_, [this]() ORVANE_REQUIRES(mutex_) { return fired_.load() || finished_; });
  // This reports true whenever the flag is set at wake-up, even if finish came before fire.
  return fired_.load();
}

void reset_to_idle(State& state) {
  // Moving the pointer out leaves the state without a signal, and the running operation is told to
  // stop through its own copy.
  if (auto signal = std::move(state.cancel_signal)) signal->fire();
  // After this increment the running operation's generation no longer matches, so its outcome is
  // dropped.
  ++state.run_generation;
  state.pending.reset();
  UpdateStatus& status = state.status;
  status.phase = Phase::Idle;
  status.version.reset();
  status.notes.reset();
  status.token.reset();
  status.total.reset();
  status.downloaded = 0;
  status.error.reset();
}

}  // namespace orvane::desktop_updates
