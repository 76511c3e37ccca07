#include "app/logging_request.h"

#include <memory>
#include <string>

#include "logging/logging_reply.h"
#include "logging/request_generation.h"
#include "logging/run_request.h"
#include "support/secret_memory.h"

namespace orvane::app {
namespace {

struct Task {
  logging::PrivateLogging* logging;
  logging::RequestGeneration generation;
  logging::Request request;
  shell::Responder responder;
};

}  // namespace

void logging_request(AppContext& context, shell::Invocation& call) {
  auto text = shell::take_string_argument(call, "request");
  if (!text) return call.responder.reject(text.error());
  auto request = logging::read_logging_request(call.window_label, *text);
  // The text may carry passphrases: zeroed as soon as it is decoded, or refused.
  wipe_text(*text);
  if (!request) return call.responder.reject(request.error());

  logging::PrivateLogging& logging = private_logging_of(context);
  // Captured now, before any waiting: a later lock overtakes this request.
  const auto generation = logging::RequestGeneration::begin(logging, logging::opens_generation(*request));
  // Responders are move-only; the worker's callback must be copyable.
  auto task = std::make_shared<Task>(
      Task{&logging, generation, std::move(*request), std::move(call.responder)});
  context.shell->run_on_worker([task] {
    auto reply = logging::run_logging_request(*task->logging, task->generation, std::move(task->request));
    if (reply) {
      task->responder.resolve(logging::logging_reply_json(std::move(*reply)));
    } else {
      task->responder.reject(reply.error());
    }
  });
}

}  // namespace orvane::app
