#include "app/logging_request.h"

#include <memory>
#include <optional>
#include <string>

#include "app/reject_code.h"
#include "logging/logging_reply.h"
#include "logging/request_generation.h"
#include "logging/run_request.h"
#include "support/secret_memory.h"

namespace orvane::app {
namespace {

struct Task {
  logging::PrivateLogging& logging;
  shell::Invocation call;
  logging::RequestArrival arrival;
  InOrder::Place place;
  std::optional<Result<logging::Request>> request;
};

// On a worker: the argument text, then the request text it carries. The
// text may hold passphrases: zeroed as soon as it is decoded, or refused.
// A refused request answers its code's text, like the shell's refusals a
// text of their own.
Result<logging::Request> read_request(shell::Invocation& call) {
  if (auto read = shell::read_arguments(call); !read) return Error{read.error()};
  auto text = shell::take_string_argument(call, "request");
  if (!text) return Error{text.error()};
  auto request = logging::read_logging_request(call.window_label, *text);
  wipe_text(*text);
  wipe_stack_below();  // what the reader left in its frames
  if (!request) return fail(std::string(logging::logging_error_text(request.error())));
  return std::move(*request);
}

// The reply's text is written here, on the worker, and the records are
// zeroed and freed only once the page has its answer.
void run(const std::shared_ptr<Task>& task, logging::RequestGeneration generation) {
  auto reply = logging::run_logging_request(task->logging, generation, std::move(*task->request).value());
  if (!reply) return reject(task->call.responder, reply.error());
  if (auto text = logging::logging_reply_text(*reply)) {
    task->call.responder.resolve_text(std::move(*text));
  } else {
    reject(task->call.responder, logging::LoggingError::Failed);  // as the bridge answers an unwritable value
  }
  if (reply->records) wipe_json_strings(*reply->records);
}

}  // namespace

void logging_request(AppContext& context, shell::Invocation& call) {
  logging::PrivateLogging& logging = private_logging_of(context);
  shell::Shell& shell = *context.shell;
  // Noted on arrival, before any reading: a lock from now on overtakes this
  // request, and it takes its generation in the order it arrived.
  auto task = std::make_shared<Task>(Task{logging, std::move(call), logging::RequestGeneration::arrive(logging),
                                          logging.arrivals.draw(), std::nullopt});
  shell.run_on_worker([&shell, task] {
    task->request = read_request(task->call);
    task->place.finish([&shell, task] {
      if (!*task->request) return task->call.responder.reject(task->request->error());
      const auto generation = logging::RequestGeneration::begin(
          task->logging, logging::opens_generation(**task->request), task->arrival);
      shell.run_on_worker([task, generation] { run(task, generation); });
    });
  });
}

}  // namespace orvane::app
