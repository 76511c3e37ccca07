#pragma once
// The update feature's whole state: the status the page sees, the pending
// release and the generation that lets only the newest operation apply its
// outcome, all behind one lock. Nothing of it is written to disk.

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "support/json.h"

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
  std::optional<std::string> error;
};

// A release a check found; the download fills `package`. The updater adds
// what it needs to verify and install.
struct PendingUpdate {
  std::string token;
  std::optional<std::string> package;
};

struct State {
  explicit State(std::string current_version) { status.current_version = std::move(current_version); }

  std::mutex mutex;  // guards everything below
  UpdateStatus status;
  std::optional<PendingUpdate> pending;
  std::uint64_t run_generation = 0;
};

// All eight members, always, in the page's order; absent values are null.
Json update_status_to_json(const UpdateStatus& status);
std::string serialize_update_status(const UpdateStatus& status);

// Back to "idle": abandons any running operation (its generation is gone),
// drops the pending release and its package. Call with the lock held; it
// emits nothing.
void reset_to_idle(State& state);

}  // namespace orvane::desktop_updates
