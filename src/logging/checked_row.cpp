/*
 * Runs the gate that every vault-row operation passes through. session_of picks the session.
 * in_access wraps the work in an immediate transaction for a write. The row is then read,
 * run_checks applies the named checks in their given order, and only then does the step or write
 * run. The two entry points differ in what they read: a RowStep, or any check that opens the
 * stored log, gets the full header with its payload, while other writes get only the revision, the
 * epoch and whether a payload exists. CheckedRow carries that summary and, when it was loaded, a
 * pointer to the header, which stored_log_opens depends on.
 */
#include "logging/checked_row.h"

#include <algorithm>
#include <cstdlib>

#include "logging/vault_payload.h"
#include "logging/vault_row.h"
#include "support/json_value.h"

namespace orvane::logging {
namespace {

// What the checks look at: the summary always, the whole header when a
// check opens the stored log (it is then loaded).
struct CheckedRow {
  const VaultRowSummary& summary;
  const VaultHeader* header;
};

// False when there is no session at all, so the epoch check and key_when_payload answer "locked"
// for a vault without an unlocked session.
bool of_epoch(const std::optional<UnlockedSession>& session, const CheckedRow& row) {
  return session && session->epoch == row.summary.epoch;
}

Result<void> stored_log_opens(const std::optional<UnlockedSession>& session, const CheckedRow& row,
                              std::uint64_t now_ms) {
  // With no session there is no key to try, so this answers "locked" before the header pointer is
  // touched.
  if (!session) return fail(LoggingError::Locked);
  if (row.header == nullptr) std::abort();  // opens_stored_log named the check, so it was loaded
  const VaultHeader& header = *row.header;
  // The row as this session last wrote or opened it: its log is known to
  // open with this key, so it is not decrypted and read once more.
  if (session->known_row && known_to_read(*session->known_row, header, now_ms)) return {};
  // Decrypts with the session's key at now_ms, and any error from the open (for example a failed
  // tag) becomes the check's answer. The opened document is passed to wipe_json_strings and
  // dropped, because only whether it opened counts.
  auto opened = open_vault_payload(header, session->key, now_ms);
  if (!opened) return Error{opened.error()};
  wipe_json_strings(*opened);
  return {};
}

// Maps each kind to exactly one answer. key_when_payload lets a row with no payload pass even
// without a session. A row with a payload needs a session of the row's epoch, and then must also
// open.
Result<void> check(RowCheck kind, const std::optional<UnlockedSession>& session, const CheckedRow& row,
                   const RowExpectation& against) {
  switch (kind) {
    case RowCheck::epoch:
      if (!of_epoch(session, row)) return fail(LoggingError::Locked);
      return {};
    case RowCheck::expected:
      if (row.summary.revision != against.revision) return fail(LoggingError::Conflict);
      return {};
    case RowCheck::payload:
      if (!row.summary.holds_payload) return fail(LoggingError::Locked);
      return {};
    case RowCheck::no_payload:
      if (row.summary.holds_payload) return fail(LoggingError::Conflict);
      return {};
    case RowCheck::opens:
      return stored_log_opens(session, row, against.now_ms);
    case RowCheck::key_when_payload:
      if (!row.summary.holds_payload) return {};
      if (!of_epoch(session, row)) return fail(LoggingError::Locked);
      return stored_log_opens(session, row, against.now_ms);
  }
  // Reached only for a value outside the listed enumerators.
  std::abort();  // every kind is handled above
}

// Decides which overload path runs: only these two kinds need the payload's bytes, so only they
// force the full header to be read.
bool opens_stored_log(std::initializer_list<RowCheck> checks) {
  return std::any_of(checks.begin(), checks.end(),
                     [](RowCheck kind) { return kind == RowCheck::opens || kind == RowCheck::key_when_payload; });
}

// Stops at the first failure, so the order the caller lists decides which error wins. For example,
// {epoch, expected} with a session of another epoch and a stale revision answers "locked", not
// "conflict".
Result<void> run_checks(const std::optional<UnlockedSession>& session, std::initializer_list<RowCheck> checks,
                        const CheckedRow& row, const RowExpectation& against) {
  for (const RowCheck kind : checks) {
    if (auto passed = check(kind, session, row, against); !passed) return passed;
  }
  return {};
}

// A write runs the checks and the step inside in_immediate_transaction, so what was checked is
// what gets written, and a failure rolls back. A read calls the work directly.
Result<void> in_access(LoggingVault& vault, RowAccess access, const std::function<Result<void>()>& checked)
    ORVANE_REQUIRES(vault) {
  return access == RowAccess::write ? in_immediate_transaction(vault.connection, checked) : checked();
}

// A session given in the expectation takes the place of the vault's own; otherwise the vault's
// session is used.
const std::optional<UnlockedSession>& session_of(LoggingVault& vault, const RowExpectation& against)
    ORVANE_REQUIRES(vault) {
  return against.session ? *against.session : vault.session;
}

}  // namespace

Result<void> with_checked_row(LoggingVault& vault, RowAccess access, std::initializer_list<RowCheck> checks,
                              const RowExpectation& against, const RowStep& step) {
  const auto& session = session_of(vault, against);
  return in_access(vault, access, [&]() ORVANE_REQUIRES(vault) -> Result<void> {
    // The header is read inside the access, so the checks and the step both see the row as the
    // transaction holds it.
    auto header = read_vault_header(vault.connection);
    if (!header) return Error{header.error()};
    const VaultRowSummary summary{header->revision, header->epoch, header->payload.has_value()};
    if (auto passed = run_checks(session, checks, CheckedRow{summary, &*header}, against); !passed) return passed;
    // An empty step counts as success, so a call that only checks still commits a write
    // transaction.
    return step ? step(*header) : Result<void>{};
  });
}

Result<void> with_checked_row(LoggingVault& vault, RowAccess access, std::initializer_list<RowCheck> checks,
                              const RowExpectation& against, const RowWrite& write) {
  // A check that opens the stored log needs its bytes.
  if (opens_stored_log(checks)) {
    // Turns the write into a RowStep that ignores the header, so the first overload loads the
    // payload that stored_log_opens reads.
    return with_checked_row(vault, access, checks, against, RowStep([&](VaultHeader&) -> Result<void> {
                              return write ? write() : Result<void>{};
                            }));
  }
  const auto& session = session_of(vault, against);
  return in_access(vault, access, [&]() ORVANE_REQUIRES(vault) -> Result<void> {
    // Only the summary is read here, so no payload bytes are loaded and the header pointer is
    // null.
    auto summary = read_vault_summary(vault.connection);
    if (!summary) return Error{summary.error()};
    if (auto passed = run_checks(session, checks, CheckedRow{*summary, nullptr}, against); !passed) return passed;
    return write ? write() : Result<void>{};
  });
}

}  // namespace orvane::logging
