/*
 * Handles the page's update requests. Each request is decoded, then on a worker the update state's
 * mutex decides whether it answers at once (status, cancel) or starts a check, download or
 * install. A started operation bumps run_generation, swaps in a fresh cancel signal and runs on
 * its own thread. Its progress and outcome count only while that generation is current, so a
 * superseded run answers "cancelled". Changes reach the page as "desktop-update-state" while the
 * mutex is held.
 */
#include "app/update_request.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <thread>

#include "app/invalidation.h"
#include "app/reject_code.h"
#include "config/app_config.h"
#include "support/json_record.h"
#include "support/mutex.h"

namespace orvane::app {
namespace {

enum class Op { Status, Check, Download, Install, Cancel };

struct Request {
  Op op;
  std::string token;  // download and install only
};

// Matched by exact, case-sensitive comparison; any other name fails with the list of accepted
// ones.
constexpr std::array<std::pair<std::string_view, Op>, 5> kOps{{
    {"status", Op::Status},
    {"check", Op::Check},
    {"download", Op::Download},
    {"install", Op::Install},
    {"cancel", Op::Cancel},
}};

Result<Op> decode_request_op(const Json& op) {
  if (!op.is_string()) return fail("`op` " + wrong_kind_text(op, "a string"));
  for (const auto& [name, value] : kOps) {
    if (op.get_ref<const std::string&>() == name) return value;
  }
  return fail("`op` must be one of `status`, `check`, `download`, `install`, `cancel`");
}

// Download and install carry exactly "op" and "token"; the other ops ignore
// whatever else the object holds.
Result<Request> decode_request(const Json& request) {
  auto member = request.find("op");
  if (member == request.end()) return fail("member `op` is missing");
  auto op = decode_request_op(*member);
  if (!op) return Error{op.error()};
  if (*op != Op::Download && *op != Op::Install) return Request{*op, {}};
  RecordReader record(request, {"op", "token"});
  Request decoded{*op, record.text("token")};
  auto done = record.finish();
  if (!done) return Error{done.error()};
  return decoded;
}

bool is_running(desktop_updates::Phase phase) {
  using desktop_updates::Phase;
  // Any other phase counts as not running, so a new operation may start from it.
  return phase == Phase::Checking || phase == Phase::Downloading || phase == Phase::Installing;
}

using desktop_updates::Outcome;
using desktop_updates::Phase;
using desktop_updates::UpdateError;

// The start of every operation: the page hears of it, and the pending
// release moves to the operation.
struct Started {
  std::uint64_t generation = 0;
  std::shared_ptr<desktop_updates::CancelSignal> signal;
  std::optional<desktop_updates::PendingUpdate> pending;
};

Started start_operation(shell::Shell& shell, desktop_updates::State& updates, Op op)
    ORVANE_REQUIRES(updates.mutex) {
  desktop_updates::UpdateStatus& status = updates.status;
  // The new number marks this run; progress and outcomes carrying an older one are dropped.
  ++updates.run_generation;
  status.error.reset();
  status.phase = op == Op::Check ? Phase::Checking : op == Op::Download ? Phase::Downloading : Phase::Installing;
  // Only a check forgets the known release; download and install keep version and notes showing.
  if (op == Op::Check) {
    status.version.reset();
    status.notes.reset();
    status.token.reset();
  }
  status.downloaded = 0;
  status.total.reset();
  auto signal = std::make_shared<desktop_updates::CancelSignal>();
  // A run that has not applied its outcome yet is told to stop before the new signal takes its
  // place.
  if (updates.cancel_signal) updates.cancel_signal->fire();
  updates.cancel_signal = signal;
  emit_update_state(shell, updates);
  // Moving out of the optional leaves it holding a moved-from value, so the reset is needed for
  // later checks to see no pending release.
  Started started{updates.run_generation, std::move(signal), std::move(updates.pending)};
  updates.pending.reset();
  return started;
}

void report_download_progress(shell::Shell& shell, desktop_updates::State& updates, std::uint64_t generation,
                              std::uint64_t received, std::optional<std::uint64_t> total) {
  MutexLock lock(updates.mutex);
  // Example: a download started as generation 3 and a later start made it 4, so its reports
  // carrying 3 change nothing.
  if (updates.run_generation != generation) return;
  updates.status.downloaded = received;
  updates.status.total = total;
  emit_update_state(shell, updates);
}

// The status after the outcome, or none ("cancelled") when a later start or
// a reset has taken over.
std::optional<Json> apply_update_outcome(shell::Shell& shell, desktop_updates::State& updates,
                                         std::uint64_t generation, Outcome outcome) {
  MutexLock lock(updates.mutex);
  if (updates.run_generation != generation) return std::nullopt;
  // The run is over, so its signal is dropped and a later start has nothing to fire.
  updates.cancel_signal.reset();
  desktop_updates::UpdateStatus& status = updates.status;
  // On error the token and pending release go, so a download or install answers StaleUpdate until
  // a new check; version and notes stay as they were.
  if (outcome.error) {
    status.phase = Phase::Error;
    status.error = std::move(outcome.error);
    status.token.reset();
    updates.pending.reset();
  } else {
    status.phase = outcome.phase;
    if (outcome.pending) {
      status.version = outcome.pending->release.version;
      status.notes = outcome.pending->release.notes;
      status.token = outcome.pending->token;
    } else {
      status.version.reset();
      status.notes.reset();
      status.token.reset();
    }
    updates.pending = std::move(outcome.pending);
  }
  emit_update_state(shell, updates);
  return desktop_updates::update_status_to_json(status);
}

Outcome run_operation(const UpdateServices& services, desktop_updates::State& updates, Op op, Started& started) {
  const auto& environment = services.environment;
  const std::atomic<bool>& cancelled = started.signal->flag();
  // Only check and download get the cancel flag; install runs to its end and is given the hook
  // that locks the private log.
  switch (op) {
    case Op::Check: return desktop_updates::check_for_update(environment, cancelled);
    case Op::Download: {
      shell::Shell& shell = services.shell;
      const std::uint64_t generation = started.generation;
      // The generation is captured by value, so each report is checked against the run that made
      // it.
      auto progress = [&shell, &updates, generation](std::uint64_t received, std::optional<std::uint64_t> total) {
        report_download_progress(shell, updates, generation, received, total);
      };
      return desktop_updates::download_update(environment, std::move(started.pending), progress, cancelled);
    }
    // Status and Cancel return before an operation starts, so only Install reaches this branch.
    default: return desktop_updates::install_update(environment, std::move(started.pending), services.lock_private_log);
  }
}

// Answered by the main thread; a main loop that no longer runs its work
// leaves the answer unreadable.
struct FocusAnswer {
  Mutex mutex;
  ConditionVariable answered;
  std::optional<bool> focused ORVANE_GUARDED_BY(mutex);
};

std::optional<bool> ask_main_window_focus(shell::Shell& shell) {
  // Shared with the posted task, so an answer arriving after the wait gave up still has its
  // object.
  auto answer = std::make_shared<FocusAnswer>();
  shell.post_to_main([&shell, answer] {
    shell::Window* window = shell.main_window();
    MutexLock lock(answer->mutex);
    answer->focused = window != nullptr && window->is_focused();
    answer->answered.notify_all();
  });
  MutexLock lock(answer->mutex);
  // Waits at most five seconds; without an answer the result stays empty, which the install check
  // treats as not focused.
  answer->answered.wait_until(answer->mutex, std::chrono::steady_clock::now() + std::chrono::seconds(5),
                              [&answer]() ORVANE_REQUIRES(answer->mutex) { return answer->focused.has_value(); });
  return answer->focused;
}

}  // namespace

bool update_installing(desktop_updates::State* updates) {
  // A null state reads as not installing.
  if (updates == nullptr) return false;
  MutexLock lock(updates->mutex);
  return updates->status.phase == desktop_updates::Phase::Installing;
}

void emit_update_state(shell::Shell& shell, const desktop_updates::State& updates) {
  shell.emit("desktop-update-state", desktop_updates::update_status_to_json(updates.status));
}

void handle_update_request(const UpdateServices& services, desktop_updates::State& updates,
                           shell::Invocation& call) {
  auto argument = shell::object_argument(call, "request");
  if (!argument) return call.responder.reject(argument.error());
  auto request = decode_request(**argument);
  if (!request) {
    return call.responder.reject(shell::wrong_argument_text(call.command, "request", request.error()));
  }
  // Only the window labelled "main" may use updates; decoding comes first, so malformed input gets
  // its argument error before the label is checked.
  if (call.window_label != "main") return reject(call.responder, UpdateError::Denied);
  // Asked before the lock: see UpdateServices. The answer is used in its
  // place among the checks below.
  std::optional<bool> focused;
  // Only install needs the focus, so the main thread is asked just in that case.
  if (request->op == Op::Install) focused = services.calling_window_focused();

  Started started;
  {
    MutexLock lock(updates.mutex);
    const Phase phase = updates.status.phase;
    switch (request->op) {
      case Op::Status:
        return call.responder.resolve(desktop_updates::update_status_to_json(updates.status));
      case Op::Cancel:
        // An install being prepared cannot be cancelled; in any other phase the state returns to
        // idle and the page is told.
        if (phase == Phase::Installing) return reject(call.responder, UpdateError::Busy);
        desktop_updates::reset_to_idle(updates);
        emit_update_state(services.shell, updates);
        return call.responder.resolve(desktop_updates::update_status_to_json(updates.status));
      case Op::Check:
      case Op::Download:
      case Op::Install:
        break;
    }
    if (is_running(phase)) return reject(call.responder, UpdateError::Busy);
    // Download and install need the token of the release left pending by the last check or
    // download; a missing or different token answers StaleUpdate.
    if (request->op != Op::Check && (!updates.pending || updates.pending->token != request->token)) {
      return reject(call.responder, UpdateError::StaleUpdate);
    }
    // An empty answer (focus unreadable) is refused like an unfocused window.
    if (request->op == Op::Install && focused != true) return reject(call.responder, UpdateError::Denied);
    started = start_operation(services.shell, updates, request->op);
  }

  // The operation runs on its own thread so that a cancel answers at once;
  // a superseded transfer stops at its next progress call and is joined.
  Outcome outcome;
  // The thread captures this frame's locals by reference, so every path below joins it before
  // returning.
  std::thread operation([&] {
    outcome = run_operation(services, updates, request->op, started);
    started.signal->finish();
  });
  // True when the signal fired before the operation finished, as start_operation does for the run
  // it replaces; the page hears "cancelled" at once and the join waits for the transfer to stop.
  if (started.signal->wait_fired_or_finished()) {
    reject(call.responder, UpdateError::Cancelled);
    operation.join();
    return;
  }
  operation.join();
  // Read before outcome is moved into apply_update_outcome.
  const bool installed = !outcome.error && outcome.phase == Phase::Installed;
  auto status = apply_update_outcome(services.shell, updates, started.generation, std::move(outcome));
  if (!status) return reject(call.responder, UpdateError::Cancelled);
  // The installer step is running and starts the program again; the page
  // gets no answer, the program cleans up and exits with 0.
  if (installed) return services.exit_after_install();
  call.responder.resolve(std::move(*status));
}

desktop_updates::UpdaterEnvironment shipped_updater_environment(const config::AppConfig& config) {
  desktop_updates::UpdaterEnvironment environment;
  // The first endpoint in the configuration's updater list.
  environment.endpoint = config.updater.at("endpoints").at(0).get<std::string>();
  environment.config_text = std::string(config::plain_text_config());
  environment.running_version = config.identity.version;
  environment.installer = desktop_updates::production_installer();
  return environment;
}

}  // namespace orvane::app

namespace orvane::app {

void desktop_update(AppContext& context, shell::Invocation& call) {
  if (!context.updates || !context.updater) std::abort();  // registered first thing by the set-up
  desktop_updates::State& updates = *context.updates;
  shell::Shell& shell = *context.shell;
  // The lambdas capture shell and context by reference, so both must outlive the worker's handling
  // of the request.
  auto services = std::make_shared<UpdateServices>(UpdateServices{
      shell, *context.updater, [&shell] { return ask_main_window_focus(shell); },
      [&context] { invalidate_private_logging(context); }, [&shell] { shell.request_exit(0); }});
  // Responders are move-only; the worker's callback must be copyable.
  auto task = std::make_shared<shell::Invocation>(std::move(call));
  shell.run_on_worker([services, &updates, task] { handle_update_request(*services, updates, *task); });
}

}  // namespace orvane::app
