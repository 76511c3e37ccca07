#include "logging/request_generation.h"

#include <variant>

namespace orvane::logging {

bool opens_generation(const Request& request) {
  return std::holds_alternative<Enroll>(request) || std::holds_alternative<Unlock>(request) ||
         std::holds_alternative<Lock>(request) || std::holds_alternative<Forget>(request);
}

RequestArrival RequestGeneration::arrive(const PrivateLogging& logging) {
  return RequestArrival{logging.outside_locks.load()};
}

RequestGeneration RequestGeneration::begin(PrivateLogging& logging, bool opens, RequestArrival arrival) {
  // The bump and the capture are separate steps: a lock between them makes
  // the capture newer, never older, than the request's own bump. An outside
  // lock counts `outside_locks` before `generation`: one this look misses
  // bumps `generation` after the capture, which `overtaken` then sees.
  if (opens) logging.generation.fetch_add(1);
  const std::uint64_t captured = logging.generation.load();
  return RequestGeneration(captured, logging.outside_locks.load() != arrival.outside_locks);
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
  return overtaken_on_arrival_ || logging.generation.load() != captured_;
}

}  // namespace orvane::logging
