#pragma once
// A vault a test holds alone, outside any PrivateLogging: no other thread
// can reach it, so it counts as held without the vault lock for as long as
// an OwnVault for it lives.

#include "logging/private_logging.h"

namespace orvane::logging::testing {

class ORVANE_SCOPED_CAPABILITY OwnVault {
 public:
  explicit OwnVault([[maybe_unused]] LoggingVault& vault) ORVANE_ACQUIRE(vault) {}
  ~OwnVault() ORVANE_RELEASE() {}
  OwnVault(const OwnVault&) = delete;
  OwnVault& operator=(const OwnVault&) = delete;
};

}  // namespace orvane::logging::testing
