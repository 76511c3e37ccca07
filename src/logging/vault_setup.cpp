/*
 * Opens the program's SQLite file for logging and brings it to layout version 1 before handing it
 * to a LoggingVault. open_vault checks the identifier and the data folder, creates the folder,
 * opens the file, sets a busy timeout and reads user_version. A version above 1 is refused before
 * any setting is applied. Version 0 gets the table and its first row through create_vault_table,
 * in one transaction that also sets user_version to 1. The header is read last.
 */
#include "logging/vault_setup.h"

#include <cstdint>

#include "logging/record_id.h"
#include "logging/vault_header.h"
#include "support/clocks.h"
#include "support/data_folder.h"

namespace orvane::logging {
namespace {

// Milliseconds a locked database is waited on before a statement gives up.
constexpr int kBusyTimeoutMs = 3000;

// The table and its first row, in one transaction; false after rolling back.
bool create_vault_table(sqlite::Database& db) {
  // Every failure after BEGIN goes through this, so the table, its row and the version change are
  // undone together.
  auto undo = [&db] {
    db.rollback_if_open();
    return false;
  };
  if (!db.exec("BEGIN IMMEDIATE")) return false;
  if (!db.exec("CREATE TABLE record_vault(id INTEGER PRIMARY KEY CHECK(id=1), format INTEGER NOT "
               "NULL, revision TEXT NOT NULL, epoch TEXT NOT NULL, salt BLOB, nonce BLOB, "
               "ciphertext BLOB); PRAGMA user_version=1;")) {
    return undo();
  }
  auto revision = new_record_id();
  auto epoch = new_record_id();
  // Both ids are drawn before the insert, so failing to draw either one leaves no row behind.
  if (!revision || !epoch) return undo();
  auto insert = db.prepare("INSERT INTO record_vault(id,format,revision,epoch) VALUES(1,1,?1,?2)");
  if (!insert || !insert->bind_text(1, *revision) || !insert->bind_text(2, *epoch) ||
      insert->step() != sqlite::Step::Done) {
    return undo();
  }
  // The prepared insert is released before COMMIT, so none of its statements stays open as the
  // transaction ends.
  insert = sqlite::Statement();
  if (!db.exec("COMMIT")) return undo();
  return true;
}

}  // namespace

std::optional<LoggingVault> open_vault(std::string_view identifier,
                                       const orvane::Result<std::string>& data_dir) {
  if (identifier != kVaultIdentifier || !data_dir) return std::nullopt;
  const std::string folder = *data_dir + "/logging";
  if (!make_private_directories(folder)) return std::nullopt;
  auto db = sqlite::Database::open(folder + "/records.sqlite");
  if (!db) return std::nullopt;
  if (!db->set_busy_timeout(kBusyTimeoutMs)) return std::nullopt;
  auto version = db->user_version();
  if (!version) return std::nullopt;
  // Cast to unsigned, so a negative user_version is refused along with newer layouts: -1 becomes
  // 4294967295, which is above 1.
  const auto known = static_cast<std::uint32_t>(*version);
  if (known > 1) return std::nullopt;
  // Connection settings come after the version check, so a file with a version above 1 returns
  // before they run.
  if (!db->apply_connection_settings()) return std::nullopt;
  if (known == 0 && !create_vault_table(*db)) return std::nullopt;
  if (!read_vault_header(*db)) return std::nullopt;
  // The vault takes over the connection, together with boot_instant() and now_ms() as read at
  // opening.
  return std::optional<LoggingVault>(std::in_place, std::move(*db), boot_instant(), now_ms());
}

}  // namespace orvane::logging
