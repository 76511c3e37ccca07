#include "app/update_request.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>

#include "support/json_record.h"

namespace orvane::app {
namespace {

enum class Op { Status, Check, Download, Install, Cancel };

struct Request {
  Op op;
  std::string token;  // download and install only
};

constexpr std::array<std::pair<std::string_view, Op>, 5> kOps{{
    {"status", Op::Status},
    {"check", Op::Check},
    {"download", Op::Download},
    {"install", Op::Install},
    {"cancel", Op::Cancel},
}};

Result<Op> decode_request_op(const Json& op) {
  if (!op.is_string()) return fail("invalid type for `op`, expected a string");
  for (const auto& [name, value] : kOps) {
    if (op.get_ref<const std::string&>() == name) return value;
  }
  return fail("unknown variant `" + op.get<std::string>() +
              "`, expected one of `status`, `check`, `download`, `install`, `cancel`");
}

// Download and install carry exactly "op" and "token"; the other ops ignore
// whatever else the object holds.
Result<Request> decode_request(const Json& request) {
  auto member = request.find("op");
  if (member == request.end()) return fail("missing field `op`");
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
  return phase == Phase::Checking || phase == Phase::Downloading || phase == Phase::Installing;
}

// The start of every operation, with the lock held.
void start_operation(desktop_updates::State& updates, Op op) {
  using desktop_updates::Phase;
  desktop_updates::UpdateStatus& status = updates.status;
  ++updates.run_generation;
  status.error.reset();
  status.phase = op == Op::Check ? Phase::Checking
                 : op == Op::Download ? Phase::Downloading
                                      : Phase::Installing;
  if (op == Op::Check) {
    status.version.reset();
    status.notes.reset();
    status.token.reset();
  }
  status.downloaded = 0;
  status.total.reset();
  updates.pending.reset();
}

}  // namespace

bool update_installing(desktop_updates::State* updates) {
  if (updates == nullptr) return false;
  std::lock_guard lock(updates->mutex);
  return updates->status.phase == desktop_updates::Phase::Installing;
}

void emit_update_state(shell::Shell& shell, const desktop_updates::State& updates) {
  shell.emit("desktop-update-state", desktop_updates::update_status_to_json(updates.status));
}

void handle_update_request(shell::Shell& shell, desktop_updates::State& updates,
                           shell::Invocation& call) {
  auto argument = shell::object_argument(call, "request");
  if (!argument) return call.responder.reject(argument.error());
  auto request = decode_request(**argument);
  if (!request) {
    return call.responder.reject(shell::wrong_argument_text(call.command, "request", request.error()));
  }

  std::lock_guard lock(updates.mutex);
  const desktop_updates::Phase phase = updates.status.phase;
  switch (request->op) {
    case Op::Status:
      return call.responder.resolve(desktop_updates::update_status_to_json(updates.status));
    case Op::Cancel:
      if (phase == desktop_updates::Phase::Installing) return call.responder.reject("busy");
      desktop_updates::reset_to_idle(updates);
      emit_update_state(shell, updates);
      return call.responder.resolve(desktop_updates::update_status_to_json(updates.status));
    case Op::Check:
    case Op::Download:
    case Op::Install:
      if (is_running(phase)) return call.responder.reject("busy");
      if (request->op != Op::Check &&
          (!updates.pending || updates.pending->token != request->token)) {
        return call.responder.reject("stale-update");
      }
      // No release source is configured into this build yet, so every
      // operation ends at once as "configuration", seen by the page as a
      // started and then failed operation.
      start_operation(updates, request->op);
      emit_update_state(shell, updates);
      updates.status.phase = desktop_updates::Phase::Error;
      updates.status.error = "configuration";
      updates.status.token.reset();
      emit_update_state(shell, updates);
      return call.responder.resolve(desktop_updates::update_status_to_json(updates.status));
  }
}

}  // namespace orvane::app

namespace orvane::app {

void desktop_update(AppContext& context, shell::Invocation& call) {
  if (!context.updates) std::abort();  // registered first thing by the set-up
  desktop_updates::State& updates = *context.updates;
  shell::Shell& shell = *context.shell;
  // Responders are move-only; the worker's callback must be copyable.
  auto task = std::make_shared<shell::Invocation>(std::move(call));
  shell.run_on_worker([&shell, &updates, task] { handle_update_request(shell, updates, *task); });
}

}  // namespace orvane::app
