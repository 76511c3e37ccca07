#include "logging/vault_header.h"

namespace orvane::logging {
namespace {

constexpr std::int64_t kMaxU32 = 4'294'967'295;

// The column must be stored as INTEGER: a REAL or TEXT holding the same number fails.
bool is_u32(const sqlite::Statement& row, int column) {
  if (row.column_type(column) != SQLITE_INTEGER) return false;
  const std::int64_t value = row.column_int64(column);
  return value >= 0 && value <= kMaxU32;
}

// NULL, or a non-negative integer length.
Result<std::optional<std::int64_t>> length_column(const sqlite::Statement& row, int column) {
  // SQL length() of a NULL column is NULL, so NULL here means the BLOB is absent.
  if (row.column_type(column) == SQLITE_NULL) return std::optional<std::int64_t>();
  if (row.column_type(column) != SQLITE_INTEGER || row.column_int64(column) < 0) return fail(LoggingError::Failed);
  return std::optional<std::int64_t>(row.column_int64(column));
}

}  // namespace

// The SELECT lists salt, nonce, ciphertext, while VaultPayload holds ciphertext, salt, nonce;
// hence bytes(2), bytes(0), bytes(1) below.
Result<VaultPayload> read_vault_payload_blobs(sqlite::Database& db) {
  auto select = db.prepare("SELECT salt, nonce, ciphertext FROM record_vault WHERE id=1");
  if (!select || select->step() != sqlite::Step::Row) return fail(LoggingError::Failed);
  for (int column = 0; column < 3; ++column) {
    if (select->column_type(column) != SQLITE_BLOB) return fail(LoggingError::Failed);
  }
  auto bytes = [&](int column) {
    const auto blob = select->column_blob(column);
    return std::vector<std::uint8_t>(blob.begin(), blob.end());
  };
  return VaultPayload{bytes(2), bytes(0), bytes(1)};
}

namespace {

// The header's own statement and every check of it: sizes, format and
// version; the payload's bytes are the caller's to load.
Result<VaultRowSummary> read_header_columns(sqlite::Database& db) {
  auto version = db.prepare("PRAGMA user_version");
  // A missing row or a version that is not an unsigned 32-bit INTEGER is "failed"; a readable
  // version other than 1 is "protected-version".
  if (!version || version->step() != sqlite::Step::Row || !is_u32(*version, 0)) return fail(LoggingError::Failed);
  if (version->column_int64(0) != 1) return fail(LoggingError::ProtectedVersion);
  version = sqlite::Statement();

  auto select = db.prepare(
      "SELECT format, revision, epoch, length(salt), length(nonce), length(ciphertext) FROM "
      "record_vault WHERE id=1");
  if (!select || select->step() != sqlite::Step::Row) return fail(LoggingError::Failed);
  // Kinds are checked before the format's value, so a malformed row answers "failed" even when its
  // format is unknown.
  if (!is_u32(*select, 0) || select->column_type(1) != SQLITE_TEXT ||
      select->column_type(2) != SQLITE_TEXT) {
    return fail(LoggingError::Failed);
  }
  auto salt = length_column(*select, 3);
  auto nonce = length_column(*select, 4);
  auto ciphertext = length_column(*select, 5);
  if (!salt || !nonce || !ciphertext) return fail(LoggingError::Failed);
  if (select->column_int64(0) != 1) return fail(LoggingError::ProtectedVersion);

  VaultRowSummary summary{std::string(select->column_text(1)), std::string(select->column_text(2)), false};
  // The revision and epoch must each be exactly 36 bytes.
  if (summary.revision.size() != 36 || summary.epoch.size() != 36) return fail(LoggingError::InvalidData);
  // No salt means the off row: nonce and ciphertext must be NULL as well.
  if (!*salt) {
    if (*nonce || *ciphertext) return fail(LoggingError::InvalidData);
    return summary;
  }
  // With a salt, nonce and ciphertext must be present too, with salt 16 bytes, nonce 24 bytes, and
  // ciphertext from 16 to 33,554,448 bytes inclusive.
  if (!*nonce || !*ciphertext || **salt != kSaltBytes || **nonce != kNonceBytes ||
      **ciphertext < static_cast<std::int64_t>(kMinCiphertextBytes) ||
      **ciphertext > static_cast<std::int64_t>(kMaxCiphertextBytes)) {
    return fail(LoggingError::InvalidData);
  }
  summary.holds_payload = true;
  return summary;
}

}  // namespace

Result<VaultHeader> read_vault_header(sqlite::Database& db) {
  auto summary = read_header_columns(db);
  if (!summary) return Error{summary.error()};
  VaultHeader header{std::move(summary->revision), std::move(summary->epoch), std::nullopt};
  if (!summary->holds_payload) return header;
  auto payload = read_vault_payload_blobs(db);
  if (!payload) return Error{payload.error()};
  // The salt and nonce are measured again on the bytes loaded by the second statement.
  if (payload->salt.size() != kSaltBytes || payload->nonce.size() != kNonceBytes) {
    return fail(LoggingError::InvalidData);
  }
  header.payload = std::move(*payload);
  return header;
}

Result<VaultRowSummary> read_vault_summary(sqlite::Database& db) {
  auto summary = read_header_columns(db);
  // An error or an off row is returned at once, with no third query.
  if (!summary || !summary->holds_payload) return summary;
  // typeof() reads a column's kind from the record without its content.
  auto kinds = db.prepare("SELECT typeof(salt), typeof(nonce), typeof(ciphertext) FROM record_vault WHERE id=1");
  if (!kinds || kinds->step() != sqlite::Step::Row) return fail(LoggingError::Failed);
  for (int column = 0; column < 3; ++column) {
    // Each typeof() text must be exactly "blob".
    if (kinds->column_text(column) != "blob") return fail(LoggingError::Failed);
  }
  return summary;
}

}  // namespace orvane::logging
