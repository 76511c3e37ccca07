#pragma once
// The one road every op takes to the vault row before it acts on it: a
// "BEGIN IMMEDIATE" transaction for a write (a read runs outside any), the
// header, then the op's checks in the order the op names them, each with
// its own answer. Only a row that passed them all reaches the op's step,
// and a write commits only when that step succeeded.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "logging/private_logging.h"
#include "logging/unlocked_session.h"
#include "logging/vault_header.h"
#include "logging/logging_error.h"

namespace orvane::logging {

enum class RowAccess { read, write };

enum class RowCheck {
  epoch,       // "locked" unless the session is of the row's epoch
  expected,    // "conflict" unless the row is at the revision the page last saw
  payload,     // "locked" unless the row holds a log
  no_payload,  // "conflict" when the row holds a log already
  opens,       // the stored log must open with the session's key (the open's error)
  // A row that holds a log needs a session of its epoch ("locked") whose key
  // opens it; a row without one passes.
  key_when_payload,
};

// What the checks hold the row against.
struct RowExpectation {
  std::string_view revision;  // the page's `expected`
  // The session whose epoch and key count; none given: the vault's own.
  const std::optional<UnlockedSession>* session = nullptr;
  std::uint64_t now_ms = 0;  // when the stored log must still read
};

// A step that works with the stored payload, which is loaded for it.
using RowStep = std::function<Result<void>(VaultHeader&)>;
// A step that only writes: it needs no byte of the stored payload.
using RowWrite = std::function<Result<void>()>;

// The first failure is the answer: of the transaction, the header, a check
// or the step; a write that fails anywhere is rolled back. The payload's
// bytes are read only for a RowStep or a check that opens the stored log,
// so a look at the revision, the epoch or whether there is a log, and a
// lock, never load megabytes.
Result<void> with_checked_row(LoggingVault& vault, RowAccess access, std::initializer_list<RowCheck> checks,
                              const RowExpectation& against, const RowStep& step) ORVANE_REQUIRES(vault);
Result<void> with_checked_row(LoggingVault& vault, RowAccess access, std::initializer_list<RowCheck> checks,
                              const RowExpectation& against, const RowWrite& write = nullptr) ORVANE_REQUIRES(vault);

}  // namespace orvane::logging
