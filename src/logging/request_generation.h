#pragma once
// Which lock a request belongs to. Every lock made outside a request, and
// the ops that must start from a locked vault, open a new generation; a
// request captures the generation when it is invoked and, once it holds the
// vault lock, learns from it whether a lock overtook it (it answers
// "locked" and does not run) or whether it is the first of its generation
// (it locks the vault before running, so the vault it sees is locked).

#include <cstdint>

#include "logging/private_logging.h"
#include "logging/request_wire.h"

namespace orvane::logging {

// Enroll, unlock, lock and forget always start from a locked vault.
bool opens_generation(const Request& request);

// What a request holding the vault lock does before it runs.
enum class GenerationStep {
  overtaken,   // a newer generation exists: answer "locked"
  lock_first,  // first of its generation: lock the vault, then run
  run,
};

// What a request notes of the locks when it arrives, before its text is
// decoded.
struct RequestArrival {
  std::uint64_t outside_locks = 0;
};

class RequestGeneration {
 public:
  // When the command is invoked, before anything else.
  static RequestArrival arrive(const PrivateLogging& logging);
  // Once the request is decoded, in the order the requests arrived
  // (`PrivateLogging::arrivals`), before any blocking work. `opens` comes
  // from `opens_generation`. A lock from outside since `arrival` has
  // overtaken the request already.
  static RequestGeneration begin(PrivateLogging& logging, bool opens, RequestArrival arrival);
  // A request whose arrival and decoding are one step.
  static RequestGeneration begin(PrivateLogging& logging, bool opens) {
    return begin(logging, opens, arrive(logging));
  }

  std::uint64_t captured() const { return captured_; }

  // With the vault lock held, before running.
  GenerationStep step(const PrivateLogging& logging) const;

  // With the vault lock held, after the vault was locked for this
  // generation: later requests of it run without locking again.
  void mark_handled(PrivateLogging& logging) const;

  // With the vault lock held, after running: a lock arrived meanwhile, so
  // the result is discarded, the vault locked and "locked" answered.
  bool overtaken(const PrivateLogging& logging) const;

 private:
  RequestGeneration(std::uint64_t captured, bool overtaken_on_arrival)
      : captured_(captured), overtaken_on_arrival_(overtaken_on_arrival) {}
  std::uint64_t captured_;
  bool overtaken_on_arrival_;
};

}  // namespace orvane::logging
