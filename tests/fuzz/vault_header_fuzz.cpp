// The private log's header row as read back from a real records.sqlite made
// by the program's own set-up. The first byte picks the file's layout version,
// the next two how each of the six columns is stored (text, BLOB, NULL), the
// next five the lengths of the first five values; the rest is the ciphertext.
// A header is accepted only from layout 1 with text revision and epoch of 36
// bytes, returned as written, and either no payload at all or BLOBs of the
// right sizes, returned byte for byte.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "../logging/own_vault.h"
#include "fuzz_check.h"
#include "logging/vault_header.h"
#include "logging/vault_setup.h"
#include "scratch_folder.h"
#include "stored_value.h"

namespace {

orvane::sqlite::Database& vault_database() {
  static orvane::sqlite::Database db = [] {
    auto vault = orvane::logging::open_vault(orvane::logging::kVaultIdentifier, scratch_folder());
    FUZZ_CHECK(vault.has_value());
    const orvane::logging::testing::OwnVault own(*vault);
    // Nothing here needs to survive a crash of the machine.
    FUZZ_CHECK(vault->connection.exec("PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY; PRAGMA locking_mode=EXCLUSIVE;").ok());
    return std::move(vault->connection);
  }();
  return db;
}

// The layout versions a file may claim; PRAGMA takes no parameters.
int set_layout_version(orvane::sqlite::Database& db, std::uint8_t choice) {
  switch (choice % 4) {
    case 2: FUZZ_CHECK(db.exec("PRAGMA user_version=0").ok()); return 0;
    case 3: FUZZ_CHECK(db.exec("PRAGMA user_version=2").ok()); return 2;
    default: FUZZ_CHECK(db.exec("PRAGMA user_version=1").ok()); return 1;
  }
}

bool same_bytes(const std::vector<std::uint8_t>& a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](std::uint8_t x, char y) { return x == static_cast<std::uint8_t>(y); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kPrefix = 8;
  if (size < kPrefix) return 0;
  const unsigned kinds = data[1] | (data[2] << 8);
  std::array<Stored, 6> how{};
  for (std::size_t i = 0; i < how.size(); ++i) how[i] = stored_as((kinds >> (2 * i)) & 3);
  std::array<std::string_view, 6> value;
  std::string_view rest(reinterpret_cast<const char*>(data + kPrefix), size - kPrefix);
  for (std::size_t i = 0; i < 5; ++i) {
    value[i] = rest.substr(0, std::min<std::size_t>(data[3 + i], rest.size()));
    rest.remove_prefix(value[i].size());
  }
  value[5] = rest;

  orvane::sqlite::Database& db = vault_database();
  const int layout = set_layout_version(db, data[0]);
  auto write = db.prepare(
      "UPDATE record_vault SET format=?1, revision=?2, epoch=?3, salt=?4, nonce=?5, ciphertext=?6 "
      "WHERE id=1");
  FUZZ_CHECK(write.ok());
  for (int i = 0; i < 6; ++i) FUZZ_CHECK(bind_stored(*write, i + 1, how[i], value[i]));
  // format, revision and epoch are NOT NULL: such a row is refused and the
  // earlier one stays, which the checks below do not rely on.
  if (write->step() != orvane::sqlite::Step::Done) return 0;
  write = orvane::sqlite::Statement();

  auto header = orvane::logging::read_vault_header(db);
  if (!header) {
    using orvane::logging::LoggingError;
    const LoggingError why = header.error();
    FUZZ_CHECK(why == LoggingError::Failed || why == LoggingError::ProtectedVersion ||
               why == LoggingError::InvalidData);
    if (layout != 1) FUZZ_CHECK(why == LoggingError::ProtectedVersion);
    return 0;
  }
  FUZZ_CHECK(layout == 1);
  FUZZ_CHECK(how[0] == Stored::Text && how[1] == Stored::Text && how[2] == Stored::Text);
  FUZZ_CHECK(header->revision == value[1] && header->epoch == value[2]);
  FUZZ_CHECK(header->revision.size() == 36 && header->epoch.size() == 36);
  if (!header->payload) {
    FUZZ_CHECK(how[3] == Stored::Null && how[4] == Stored::Null && how[5] == Stored::Null);
    return 0;
  }
  FUZZ_CHECK(how[3] == Stored::Blob && how[4] == Stored::Blob && how[5] == Stored::Blob);
  const orvane::logging::VaultPayload& payload = *header->payload;
  FUZZ_CHECK(same_bytes(payload.salt, value[3]) && payload.salt.size() == orvane::logging::kSaltBytes);
  FUZZ_CHECK(same_bytes(payload.nonce, value[4]) && payload.nonce.size() == orvane::logging::kNonceBytes);
  FUZZ_CHECK(same_bytes(payload.ciphertext, value[5]));
  FUZZ_CHECK(payload.ciphertext.size() >= orvane::logging::kMinCiphertextBytes &&
             payload.ciphertext.size() <= orvane::logging::kMaxCiphertextBytes);
  return 0;
}
