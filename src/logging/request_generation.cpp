#include "logging/request_generation.h"

#include <variant>

namespace orvane::logging {

bool opens_generation(const Request& request) {
  return std::holds_alternative<Enroll>(request) || std::holds_alternative<Unlock>(request) ||
         std::holds_alternative<Lock>(request) || std::holds_alternative<Forget>(request);
}

RequestGeneration RequestGeneration::begin(PrivateLogging& logging, bool opens) {
  // The bump and the capture are separate steps: a lock between them makes
  // the capture newer, never older, than the request's own bump.
  if (opens) logging.generation.fetch_add(1);
  return RequestGeneration(logging.generation.load());
}

GenerationStep RequestGeneration::step(const PrivateLogging& logging) const {
  if (overtaken(logging)) return GenerationStep::overtaken;
  if (logging.handled_generation.load() != captured_) return GenerationStep::lock_first;
  return GenerationStep::run;
}

void RequestGeneration::mark_handled(PrivateLogging& logging) const {
  logging.handled_generation.store(captured_);
}

bool RequestGeneration::overtaken(const PrivateLogging& logging) const {
  return logging.generation.load() != captured_;
}

}  // namespace orvane::logging
