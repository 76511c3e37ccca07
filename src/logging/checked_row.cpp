#include "logging/checked_row.h"

#include <cstdlib>

#include "logging/vault_payload.h"
#include "logging/vault_row.h"
#include "support/json_value.h"

namespace orvane::logging {
namespace {

bool of_epoch(const std::optional<UnlockedSession>& session, const VaultHeader& header) {
  return session && session->epoch == header.epoch;
}

Result<void> stored_log_opens(const std::optional<UnlockedSession>& session, const VaultHeader& header,
                              std::uint64_t now_ms) {
  if (!session) return fail(LoggingError::Locked);
  // The row as this session last wrote or opened it: its log is known to
  // open with this key, so it is not decrypted and read once more.
  if (session->known_row && known_to_read(*session->known_row, header, now_ms)) return {};
  auto opened = open_vault_payload(header, session->key, now_ms);
  if (!opened) return Error{opened.error()};
  wipe_json_strings(*opened);
  return {};
}

Result<void> check(RowCheck kind, const std::optional<UnlockedSession>& session, const VaultHeader& header,
                   const RowExpectation& against) {
  switch (kind) {
    case RowCheck::epoch:
      if (!of_epoch(session, header)) return fail(LoggingError::Locked);
      return {};
    case RowCheck::expected:
      if (header.revision != against.revision) return fail(LoggingError::Conflict);
      return {};
    case RowCheck::payload:
      if (!header.payload) return fail(LoggingError::Locked);
      return {};
    case RowCheck::no_payload:
      if (header.payload) return fail(LoggingError::Conflict);
      return {};
    case RowCheck::opens:
      return stored_log_opens(session, header, against.now_ms);
    case RowCheck::key_when_payload:
      if (!header.payload) return {};
      if (!of_epoch(session, header)) return fail(LoggingError::Locked);
      return stored_log_opens(session, header, against.now_ms);
  }
  std::abort();  // every kind is handled above
}

}  // namespace

Result<void> with_checked_row(LoggingVault& vault, RowAccess access, std::initializer_list<RowCheck> checks,
                              const RowExpectation& against, const RowStep& step) {
  const std::optional<UnlockedSession>& session = against.session ? *against.session : vault.session;
  auto checked = [&]() -> Result<void> {
    auto header = read_vault_header(vault.connection);
    if (!header) return Error{header.error()};
    for (const RowCheck kind : checks) {
      if (auto passed = check(kind, session, *header, against); !passed) return passed;
    }
    return step ? step(*header) : Result<void>{};
  };
  return access == RowAccess::write ? in_immediate_transaction(vault.connection, checked) : checked();
}

}  // namespace orvane::logging
