// Sealing and opening the vault row in real records.sqlite files: the row
// made outside the program, every byte of a sealed row changed, every
// length cut, the size limit, nonce freshness and the write pattern.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "answers.h"
#include "fixture_file.h"
#include "log_documents.h"
#include "logging/log_payload.h"
#include "logging/record_id.h"
#include "logging/unlocked_session.h"
#include "logging/vault_payload.h"
#include "logging/vault_row.h"
#include "logging/vault_setup.h"
#include "support/json_canonical.h"

namespace orvane::logging {
namespace {

using namespace testing;
namespace fs = std::filesystem;


// Views the first kLogSaltBytes bytes as a fixed-extent span. The vector must hold at least that
// many bytes, or the span reads past its end.
std::span<const std::uint8_t, kLogSaltBytes> salt_of(const std::vector<std::uint8_t>& bytes) {
  return std::span<const std::uint8_t, kLogSaltBytes>(bytes.data(), kLogSaltBytes);
}

// Values for the vault row that were computed outside this program: passphrase, salt, nonce,
// ciphertext, revision and plaintext.
const Json& fixture() { return known_answers()["vault"]; }

// The key is derived once per test binary and kept in a function-local static, so the costly
// derivation runs only once. A failed derivation is reported in whichever test calls this first.
const LogKey& fixture_key() {
  static const LogKey key = [] {
    auto derived = derive_log_key(fixture()["passphrase"].get<std::string>(),
                                  salt_of(from_hex(fixture()["salt"].get<std::string>())));
    EXPECT_TRUE(derived.ok());
    return std::move(*derived);
  }();
  return key;
}

// The braces follow SealedPayload's member order, which is ciphertext, salt, nonce. The same order
// is used where payloads are built below.
SealedPayload fixture_payload() {
  return {from_hex(fixture()["ciphertext"].get<std::string>()), from_hex(fixture()["salt"].get<std::string>()),
          from_hex(fixture()["nonce"].get<std::string>())};
}

// Each test gets a fresh temporary directory and a vault opened there, so row edits made by one
// test never reach another.
struct VaultPayloadTest : ::testing::Test {
  fs::path dir;
  std::optional<LoggingVault> vault;
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "orvane-payload-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
    vault = open_vault("app.orvane.desktop", dir.string());
    ASSERT_TRUE(vault.has_value());
  }
  void TearDown() override {
    vault.reset();
    fs::remove_all(dir);
  }
  sqlite::Database& db() { return vault->connection; }

  // The row is written inside an immediate transaction with a fixed epoch. An ASSERT inside a void
  // helper returns only from the helper, so the calling test keeps running after a failed write.
  void store(std::string_view revision, const SealedPayload& payload) {
    auto written = in_immediate_transaction(db(), [&] { return write_vault_row(db(), revision, "eeeeeeee-eeee-eeee-eeee-eeeeeeeeeeee", payload); });
    ASSERT_TRUE(written.ok()) << logging_error_text(written.error());
  }
  // Sets one column of the row to raw bytes, outside the program's writers.
  void set_blob(const char* column, const std::vector<std::uint8_t>& bytes) {
    // The column picks one of three fixed statements rather than splicing text into SQL. Any name
    // other than "salt" or "nonce" updates ciphertext. There is no WHERE clause, so every row of
    // record_vault changes.
    auto update = std::string_view(column) == "salt"    ? db().prepare("UPDATE record_vault SET salt=?1")
                  : std::string_view(column) == "nonce" ? db().prepare("UPDATE record_vault SET nonce=?1")
                                                        : db().prepare("UPDATE record_vault SET ciphertext=?1");
    ASSERT_TRUE(update.ok());
    ASSERT_TRUE(update->bind_blob(1, bytes));
    ASSERT_EQ(update->step(), sqlite::Step::Done);
  }
  // Rewrites the revision directly, which the program's writers would only do along with a fresh
  // payload.
  void set_revision(const std::string& revision) {
    auto update = db().prepare("UPDATE record_vault SET revision=?1");
    ASSERT_TRUE(update.ok() && update->bind_text(1, revision));
    ASSERT_EQ(update->step(), sqlite::Step::Done);
  }
  // An error from reading the header becomes its own error text, for example "invalid-data" for a
  // salt cut short. Otherwise the result is the answer text of opening with the fixture key, which
  // is "ok" on success.
  std::string open_row() {
    auto header = read_vault_header(db());
    if (!header) return std::string(logging_error_text(header.error()));
    return answer_of(open_vault_payload(*header, fixture_key(), kNow));
  }
  // A snapshot of the row with the blobs in hex, joined by "|". It is empty when there is no row.
  // Comparing snapshots shows that a failed open wrote nothing.
  std::string row_text() {
    auto row = db().prepare("SELECT revision, epoch, hex(salt), hex(nonce), hex(ciphertext) FROM record_vault");
    std::string out;
    if (row && row->step() == sqlite::Step::Row) {
      for (int i = 0; i < 5; ++i) out += std::string(row->column_text(i)) + "|";
    }
    return out;
  }
};

// The associated data is the 65-byte label, then the 36-character revision, then the salt. Since
// 117 − 101 = 16, the salt is 16 bytes. LogSalt{1, 2, 3} is zero-filled after its third byte.
TEST(VaultAssociatedDataTest, LabelRevisionAndSalt) {
  EXPECT_EQ(kVaultContextLabel.size(), 65u);
  EXPECT_EQ(std::count(kVaultContextLabel.begin(), kVaultContextLabel.end(), '\0'), 4);
  EXPECT_EQ(kVaultContextLabel.back(), '\0');
  const LogSalt salt{1, 2, 3};
  const auto data = vault_associated_data("11111111-2222-3333-4444-555555555555", salt);
  ASSERT_EQ(data.size(), 117u);
  EXPECT_EQ(std::string(data.begin(), data.begin() + 65), kVaultContextLabel);
  EXPECT_EQ(std::string(data.begin() + 65, data.begin() + 101), "11111111-2222-3333-4444-555555555555");
  EXPECT_EQ(std::vector<std::uint8_t>(data.begin() + 101, data.end()), std::vector<std::uint8_t>(salt.begin(), salt.end()));
}

TEST_F(VaultPayloadTest, OpensTheRowMadeOutside) {
  const std::string revision = fixture()["revision"].get<std::string>();
  store(revision, fixture_payload());
  auto header = read_vault_header(db());
  ASSERT_TRUE(header.ok());
  auto opened = open_vault_payload(*header, fixture_key(), kNow);
  ASSERT_TRUE(opened.ok()) << logging_error_text(opened.error());
  EXPECT_EQ(to_canonical_json_text(*opened), fixture()["plaintext"].get<std::string>());

  // Only the revision changed, but it is part of the associated data, so authentication fails. A
  // payload cannot be moved under another revision.
  set_revision("11111111-2222-3333-4444-555555555556");  // the payload copied under another revision
  EXPECT_EQ(open_row(), "authentication");
}

// Every byte of salt, nonce and ciphertext is altered in turn, and then every shorter length is
// tried. Each must be refused, and none may write to the row.
TEST_F(VaultPayloadTest, EveryChangedByteOfASealedRow) {
  const std::string revision = fixture()["revision"].get<std::string>();
  const SealedPayload payload = fixture_payload();
  store(revision, payload);
  // Turning off fsync for this connection only speeds up the hundreds of single-row updates below.
  ASSERT_TRUE(db().exec("PRAGMA synchronous=OFF").ok());  // hundreds of edits; durability is not under test
  const struct {
    const char* column;
    const std::vector<std::uint8_t>& bytes;
  } columns[] = {{"salt", payload.salt}, {"nonce", payload.nonce}, {"ciphertext", payload.ciphertext}};
  for (const auto& column : columns) {
    for (std::size_t at = 0; at < column.bytes.size(); ++at) {
      auto changed = column.bytes;
      // Flipping the low bit changes the byte to a different value in every case.
      changed[at] ^= 0x01;
      set_blob(column.column, changed);
      const std::string before = row_text();
      EXPECT_EQ(open_row(), "authentication") << column.column << " byte " << at;
      // Opening must never rewrite the row, even when it fails.
      EXPECT_EQ(row_text(), before);
    }
    // The full column is restored before the cuts, so each cut starts from valid bytes.
    set_blob(column.column, column.bytes);
    for (std::size_t length = 0; length < column.bytes.size(); ++length) {
      set_blob(column.column, std::vector<std::uint8_t>(column.bytes.begin(), column.bytes.begin() + length));
      // A salt or nonce cut short, or a ciphertext shorter than 16 bytes, fails the header's
      // checks as "invalid-data". A ciphertext of 16 bytes or more reaches decryption and fails
      // authentication instead.
      const bool header_passes = std::string_view(column.column) == "ciphertext" && length >= 16;
      EXPECT_EQ(open_row(), header_passes ? "authentication" : "invalid-data") << column.column << " cut to " << length;
    }
    set_blob(column.column, column.bytes);
  }
  for (std::size_t at = 0; at < revision.size(); ++at) {
    std::string changed = revision;
    // Swapping '1' and '2' always changes the character, whatever it was.
    changed[at] = changed[at] == '1' ? '2' : '1';
    set_revision(changed);
    EXPECT_EQ(open_row(), "authentication") << "revision byte " << at;
  }
  set_revision(revision);
  // With every column and the revision restored, the row opens again, so the edits left no lasting
  // change.
  EXPECT_EQ(open_row(), "ok");
}

TEST_F(VaultPayloadTest, SealsForTheRevisionItWillCarry) {
  Json document = empty_document(3);
  document["entries"].push_back(note(id_of(1), 1'000, "sealed"));
  const LogSalt salt{9, 8, 7};
  auto revision = new_record_id();
  ASSERT_TRUE(revision.ok());
  // The revision is bound into the seal, so it must be the same one that store writes below.
  auto sealed = seal_log_document(document, *revision, salt, fixture_key());
  ASSERT_TRUE(sealed.ok()) << logging_error_text(sealed.error());
  EXPECT_EQ(sealed->salt, std::vector<std::uint8_t>(salt.begin(), salt.end()));
  store(*revision, *sealed);
  auto header = read_vault_header(db());
  ASSERT_TRUE(header.ok());
  auto opened = open_vault_payload(*header, fixture_key(), kNow);
  ASSERT_TRUE(opened.ok()) << logging_error_text(opened.error());
  EXPECT_EQ(to_canonical_json_text(*opened), to_canonical_json_text(document));

  // Any key other than the fixture's fails authentication.
  LogKey other;
  EXPECT_EQ(answer_of(open_vault_payload(*header, other, kNow)), "authentication");
  // A header with no payload answers "locked" before any decryption is tried.
  header->payload.reset();
  EXPECT_EQ(answer_of(open_vault_payload(*header, fixture_key(), kNow)), "locked");
}

// Each plaintext is sealed directly with seal_bytes, under a zero salt and a nonce of all 7s. This
// lets text that seal_log_document would never produce be sealed, so only what opening accepts is
// tested. The opened text is kept only when it already equals the document's canonical text.
// Trailing white space, reordered members or a migration all drop it.
TEST_F(VaultPayloadTest, WhatTheOpenedTextMayHold) {
  const struct {
    const char* name;
    std::string plaintext;
    const char* answer;
    // Whether the opened text is kept as the document's canonical text.
    bool kept = false;
  } cases[] = {
      {"schema 3", fixture()["plaintext"].get<std::string>(), "ok", true},
      {"schema 3 with white space after it", fixture()["plaintext"].get<std::string>() + " \n", "ok"},
      {"schema 3, members out of order",
       R"({"schemaVersion":3,"entries":[],"dailySessions":[],"fastingSessions":[],"dailyLogs":[]})", "ok"},
      {"schema 2, migrated", R"({"dailySessions":[],"entries":[],"fastingSessions":[],"schemaVersion":2})", "ok"},
      {"schema 4", R"({"schemaVersion":4})", "protected-version"},
      {"schema 18446744073709551615", R"({"schemaVersion":18446744073709551615})", "protected-version"},
      {"schema -1", R"({"schemaVersion":-1,"dailySessions":[],"fastingSessions":[],"entries":[],"dailyLogs":[]})", "invalid-data"},
      {"schema 2.5", R"({"schemaVersion":2.5,"dailySessions":[],"fastingSessions":[],"entries":[]})", "invalid-data"},
      {"a session ending after now", R"({"schemaVersion":3,"dailySessions":[],"fastingSessions":[{"schemaVersion":1,"id":"00000001-0000-4000-8000-000000000000","startedAtMs":1,"timeZone":"UTC","status":"ended","endedAtMs":1717149600001}],"entries":[],"dailyLogs":[]})", "invalid-data"},
      {"empty", "", "invalid-data"},
      {"two values", "{} {}", "invalid-data"},
      {"a NUL after the value", fixture()["plaintext"].get<std::string>() + std::string("\0junk", 5), "invalid-data"},
      {"a NUL alone after the value", fixture()["plaintext"].get<std::string>() + std::string(1, '\0'), "invalid-data"},
  };
  const std::string revision = "11111111-2222-3333-4444-555555555555";
  const LogSalt salt{};
  for (const auto& c : cases) {
    // Room is made for the plaintext plus the authentication tag.
    SealedPayload payload{std::vector<std::uint8_t>(c.plaintext.size() + kTagBytes), {salt.begin(), salt.end()},
                          std::vector<std::uint8_t>(kNonceBytes, 7)};
    ASSERT_TRUE(seal_bytes(c.plaintext, vault_associated_data(revision, salt),
                           std::span<const std::uint8_t, kNonceBytes>(payload.nonce.data(), kNonceBytes),
                           fixture_key(), payload.ciphertext));
    // VaultHeader takes revision, epoch and payload, in that order.
    const VaultHeader header{revision, "epoch", payload};
    EXPECT_EQ(answer_of(open_vault_payload(header, fixture_key(), kNow)), c.answer) << c.name;
    auto opened = open_vault_payload_keeping_text(header, fixture_key(), kNow);
    ASSERT_EQ(answer_of(opened), c.answer) << c.name;
    // A refused text has nothing more to check.
    if (!opened) continue;
    ASSERT_EQ(opened->canonical_text.has_value(), c.kept) << c.name;
    if (c.kept) {
      EXPECT_EQ(as_text(*opened->canonical_text), c.plaintext) << c.name;
      EXPECT_EQ(to_canonical_json_text(opened->document), c.plaintext) << c.name;
    }
  }
}

// The same document, salt, revision and key are sealed 10,000 times. A nonce repeated across those
// seals makes insert return false and stops the test at that seal.
TEST(SealTest, TenThousandSealsNeverRepeatANonce) {
  const LogSalt salt{1};
  std::set<std::vector<std::uint8_t>> nonces;
  const Json document = empty_document(3);
  for (int i = 0; i < 10'000; ++i) {
    auto sealed = seal_log_document(document, "11111111-2222-3333-4444-555555555555", salt, fixture_key());
    ASSERT_TRUE(sealed.ok());
    ASSERT_TRUE(nonces.insert(sealed->nonce).second) << "seal " << i;
  }
}

TEST(SealTest, SizeLimitAndFailures) {
  const LogSalt salt{};
  // {"p":""} is 8 bytes, so a text of kMaxVaultPlaintextBytes − 8 makes the plaintext exactly the
  // limit. Its ciphertext is the limit plus the tag. One byte more is refused.
  Json largest = Json::object();  // {"p":"…"} is 8 bytes around its text
  largest["p"] = std::string(kMaxVaultPlaintextBytes - 8, 'x');
  auto sealed = seal_log_document(largest, "r", salt, fixture_key());
  ASSERT_TRUE(sealed.ok()) << logging_error_text(sealed.error());
  EXPECT_EQ(sealed->ciphertext.size(), kMaxCiphertextBytes);
  largest["p"] = std::string(kMaxVaultPlaintextBytes - 7, 'x');
  EXPECT_EQ(seal_log_document(largest, "r", salt, fixture_key()).error(), LoggingError::InvalidData);

  // When the random source fails, there is no nonce to seal with, and the answer is Unavailable.
  const auto no_random = [](std::span<std::uint8_t>) { return false; };
  EXPECT_EQ(seal_log_document(empty_document(3), "r", salt, fixture_key(), no_random).error(), LoggingError::Unavailable);
  // A lone 0xC3 starts a UTF-8 sequence that never completes, and NaN has no JSON form, so both
  // are InvalidData.
  EXPECT_EQ(seal_log_document(Json(std::string("\xC3")), "r", salt, fixture_key()).error(), LoggingError::InvalidData);
  EXPECT_EQ(seal_log_document(Json(std::nan("")), "r", salt, fixture_key()).error(), LoggingError::InvalidData);
}

// The body writes successfully and then fails. The transaction must roll back, pass the body's
// Conflict through unchanged, and leave no transaction open.
TEST_F(VaultPayloadTest, WritesRollBackOnAnyFailure) {
  store("11111111-2222-3333-4444-555555555555", fixture_payload());
  const std::string before = row_text();
  auto refused = in_immediate_transaction(db(), [&]() -> Result<void> {
    if (auto written = write_vault_off(db(), "aaaaaaaa-aaaa-aaaa-aaaa-aaaaaaaaaaaa", "bbbbbbbb-bbbb-bbbb-bbbb-bbbbbbbbbbbb"); !written) return written;
    return fail(LoggingError::Conflict);
  });
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), LoggingError::Conflict);
  EXPECT_FALSE(db().in_transaction());
  EXPECT_EQ(row_text(), before);

  // Another connection holds the write lock: BEGIN IMMEDIATE cannot start.
  auto other = sqlite::Database::open((dir / "logging/records.sqlite").string());
  // A second connection takes the write lock. With a busy timeout of 0, BEGIN IMMEDIATE fails at
  // once. The body never runs, and the error becomes Failed.
  ASSERT_TRUE(other.ok() && other->exec("BEGIN IMMEDIATE").ok());
  ASSERT_TRUE(db().set_busy_timeout(0));
  bool ran = false;
  auto busy = in_immediate_transaction(db(), [&]() -> Result<void> { ran = true; return {}; });
  ASSERT_FALSE(busy.ok());
  EXPECT_EQ(busy.error(), LoggingError::Failed);
  EXPECT_FALSE(ran);
  // Releasing the lock makes the next read see the row as it was before.
  ASSERT_TRUE(other->exec("ROLLBACK").ok());
  EXPECT_EQ(row_text(), before);
}

// write_vault_epoch replaces only the epoch and keeps the revision and payload. write_vault_off
// sets a new revision and clears the payload.
TEST_F(VaultPayloadTest, LockAndOffStatements) {
  store("11111111-2222-3333-4444-555555555555", fixture_payload());
  auto epoch = new_record_id();
  ASSERT_TRUE(epoch.ok());
  ASSERT_TRUE(in_immediate_transaction(db(), [&] { return write_vault_epoch(db(), *epoch); }));
  auto header = read_vault_header(db());
  ASSERT_TRUE(header.ok());
  EXPECT_EQ(header->epoch, *epoch);
  EXPECT_EQ(header->revision, "11111111-2222-3333-4444-555555555555");
  EXPECT_TRUE(header->payload.has_value());

  auto revision = new_record_id();
  ASSERT_TRUE(revision.ok());
  ASSERT_TRUE(in_immediate_transaction(db(), [&] { return write_vault_off(db(), *revision, *epoch); }));
  header = read_vault_header(db());
  ASSERT_TRUE(header.ok());
  EXPECT_EQ(header->revision, *revision);
  EXPECT_FALSE(header->payload.has_value());
}

// Wiping zeroes every key byte and empties the epoch. Forgetting resets the optional. Forgetting
// an empty optional does nothing. The reference taken above is not used after the forget.
TEST(UnlockedSessionTest, EndingASessionWipesItsKey) {
  std::optional<UnlockedSession> held = UnlockedSession{"epoch", LogKey(), std::nullopt};
  std::fill(held->key.data(), held->key.data() + kLogKeyBytes, 0x5A);
  UnlockedSession& session = *held;
  wipe_unlocked_session(session);
  EXPECT_TRUE(std::all_of(session.key.data(), session.key.data() + kLogKeyBytes, [](auto b) { return b == 0; }));
  EXPECT_TRUE(session.epoch.empty());
  forget_unlocked_session(held);
  EXPECT_FALSE(held.has_value());
  forget_unlocked_session(held);  // nothing held: nothing to do
}

}  // namespace
}  // namespace orvane::logging
