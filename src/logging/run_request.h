#pragma once
// One decoded request on a blocking worker, under the vault lock and the
// generation it was invoked in: a request overtaken by a lock answers
// "locked" and leaves the vault locked, and the first request of a new
// generation finds the vault locked before it runs.

#include "logging/logging_error.h"
#include "logging/logging_reply.h"
#include "logging/private_logging.h"
#include "logging/request_generation.h"
#include "logging/request_wire.h"

namespace orvane::logging {

// Takes the vault lock for the whole run. A request that does not run is
// dropped with its passphrases wiped.
Result<LoggingReply> run_logging_request(PrivateLogging& logging, const RequestGeneration& generation,
                                         Request request);

}  // namespace orvane::logging
