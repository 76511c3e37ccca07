// The request service against a real records.sqlite: every op, the lease,
// epoch and revision rules, what each op drops and keeps, the time-gap rule
// at the start of a request, and the archive ops' previews and exports.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "answers.h"
#include "log_documents.h"
#include "logging/log_document.h"
#include "logging/log_archive.h"
#include "logging/log_payload.h"
#include "logging/request_service.h"
#include "logging/vault_row.h"
#include "logging/vault_payload.h"
#include "logging/vault_setup.h"
#include "logging/vault_state.h"
#include "own_vault.h"
#include "support/json_canonical.h"
#include "support/random.h"

namespace orvane::logging {
namespace {

using namespace testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// One day in milliseconds: 24 × 60 × 60 × 1000.
constexpr std::uint64_t kDay = 86'400'000;
// A second valid passphrase. It serves as the wrong unlock passphrase, the new passphrase for a
// change, and the archives' own passphrase.
constexpr char kOtherPassphrase[] = "a different passphrase entirely";

// A log with one session inside the 90 days and one, with its entry, outside.
Json log_with_expired_records() {
  Json d = empty_document(3);
  // Ended 99 days before kNow, past the 90-day window, so pruning drops it and its linked entry 3.
  d["fastingSessions"].push_back(session(false, id_of(1), kNow - 100 * kDay, kNow - 99 * kDay));
  // Ended one day ago, so it and entry 4 survive pruning at kNow.
  d["fastingSessions"].push_back(session(false, id_of(2), kNow - 2 * kDay, kNow - kDay));
  d["entries"].push_back(note(id_of(3), kNow - 99 * kDay, "old", "fasting-session", link("fasting-session", id_of(1))));
  d["entries"].push_back(note(id_of(4), kNow - kDay, "kept", "fasting-session", link("fasting-session", id_of(2))));
  return d;
}

// One unlinked note from a day ago. n varies both its id and its text, so documents built from
// different n differ.
Json log_with_one_note(int n) {
  Json d = empty_document(3);
  d["entries"].push_back(note(id_of(n), kNow - kDay, "note " + std::to_string(n)));
  return d;
}

// Runs each request against a vault in a fresh temporary directory. A wall clock in milliseconds
// and a boot clock advance together, so a test controls the time gap a request sees.
class RequestServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "orvane-service-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer in place and returns it, so pattern must stay
    // writable.
    dir_ = ::mkdtemp(pattern.data());
    vault_ = open_vault("app.orvane.desktop", dir_.string());
    ASSERT_TRUE(vault_.has_value());
    const OwnVault own(*vault_);
    // Seeds the vault's last-seen clocks with the fixture's clocks, so the first request measures
    // its gap from these values and not from an unset state.
    vault_->last_seen = boot_;
    vault_->last_seen_ms = wall_;
  }
  void TearDown() override {
    // The vault is closed before its directory is removed.
    vault_.reset();
    fs::remove_all(dir_);
  }

  // One request a second after the one before: never a time gap.
  Result<LoggingReply> run(Request request, std::chrono::milliseconds step = 1s) {
    // Both clocks move by the same step. The default one second stays well inside the time-gap
    // tests' 15-second limit.
    wall_ += static_cast<std::uint64_t>(step.count());
    boot_ += step;
    const OwnVault own(*vault_);
    return handle_logging_request(*vault_, std::move(request), wall_, boot_);
  }
  LoggingReply ok(Request request) {
    auto reply = run(std::move(request));
    EXPECT_TRUE(reply.ok()) << logging_error_text(reply.error());
    // On failure, a default reply lets the test go on and report its remaining expectations
    // instead of dereferencing an error.
    if (!reply) return LoggingReply{};
    // A reply sends the text it sealed in place of the records: it must be
    // theirs, byte for byte as they would be written.
    if (!reply->records_text.empty()) {
      EXPECT_TRUE(reply->records);
      if (reply->records) {
        // When a reply carries sealed text, that text must equal the canonical text of the records
        // it accompanies.
        EXPECT_EQ(as_text(reply->records_text), to_canonical_json_text(*reply->records));
      }
    }
    return std::move(*reply);
  }
  VaultHeader header() {
    const OwnVault own(*vault_);
    auto read = read_vault_header(vault_->connection);
    EXPECT_TRUE(read.ok());
    // Dereferences the read result even when the EXPECT above failed, so a test that reaches here
    // with an unreadable header crashes.
    return std::move(*read);
  }
  std::string revision() { return header().revision; }

  // Enrols with consent given, against the row's current revision.
  LoggingReply enroll() { return ok(Enroll{revision(), secret_chars(kPassphrase), true}); }
  LoggingReply unlock(const char* passphrase = kPassphrase) {
    return ok(Unlock{revision(), secret_chars(passphrase)});
  }
  LoggingReply save(const LoggingReply& last, Json document) {
    // Dereferences last.lease, so last must come from an unlocked reply.
    return ok(Save{last.revision, *last.lease, std::move(document)});
  }
  // An unlocked log holding `document`.
  LoggingReply unlocked_with(Json document) { return save(enroll(), std::move(document)); }

  bool opens_with(const char* passphrase) {
    VaultHeader row = header();
    // Derives the key from the salt stored in the row and tries to open the payload at the current
    // wall time. The result is false if either step fails.
    auto key = derive_log_key(passphrase, std::span<const std::uint8_t, kLogSaltBytes>(
                                              row.payload->salt.data(), kLogSaltBytes));
    return key && open_vault_payload(row, *key, wall_).ok();
  }
  void give_preview_and_export() {
    const OwnVault own(*vault_);
    // Puts a preview and a pending export in place, so a test can see which ops drop them and
    // which keep them.
    vault_->preview = PendingPreview{"token", revision(), empty_document(3)};
    vault_->pending_export = PendingExport{"text", boot_};
  }

  fs::path dir_;
  std::optional<LoggingVault> vault_;
  std::uint64_t wall_ = kNow;
  // The boot clock starts at 1000 s rather than zero, and the wall clock starts at kNow.
  std::chrono::nanoseconds boot_ = 1000s;
};

TEST_F(RequestServiceTest, StatusOffThenLockedAndNeverUnlocked) {
  LoggingReply off = ok(Status{});
  EXPECT_EQ(off.state, "off");
  EXPECT_EQ(off.revision, revision());
  EXPECT_FALSE(off.records || off.lease || off.backup || off.preview);

  LoggingReply enrolled = enroll();
  EXPECT_EQ(ok(Status{}).state, "locked");
  // A valid lease touches the status reply, never "unlocked".
  EXPECT_EQ(ok(Touch{*enrolled.lease}).state, "locked");
  // Any lease text of the right length that matches no lease gets the status reply, which after
  // enrolment is "locked".
  EXPECT_EQ(answer(run(Touch{std::string(36, 'a')})), "locked");
}

TEST_F(RequestServiceTest, EnrolCreatesTheLogOnce) {
  const OwnVault own(*vault_);
  give_preview_and_export();
  // Without consent the enrolment is denied.
  EXPECT_EQ(answer(run(Enroll{revision(), secret_chars(kPassphrase), false})), "denied");
  EXPECT_FALSE(vault_->preview || vault_->pending_export);  // dropped before the consent check

  EXPECT_EQ(answer(run(Enroll{"stale", secret_chars(kPassphrase), true})), "conflict");
  // A passphrase too short for the rule is invalid data, and nothing is written: the row still has
  // no payload.
  EXPECT_EQ(answer(run(Enroll{revision(), secret_chars("short"), true})), "invalid-data");
  EXPECT_FALSE(header().payload);

  const std::string before = revision();
  LoggingReply enrolled = enroll();
  EXPECT_EQ(enrolled.state, "unlocked");
  // Enrolment writes the row, so the reply's revision is new and is now the row's revision.
  EXPECT_NE(enrolled.revision, before);
  EXPECT_EQ(enrolled.revision, revision());
  EXPECT_EQ(to_canonical_json_text(*enrolled.records), to_canonical_json_text(empty_document(3)));
  ASSERT_TRUE(enrolled.lease);
  EXPECT_TRUE(is_canonical_uuid(*enrolled.lease)) << *enrolled.lease;
  // The new session holds the epoch now stored in the row.
  EXPECT_EQ(vault_->session->epoch, header().epoch);
  EXPECT_TRUE(opens_with(kPassphrase));

  // A log exists: even the right revision cannot enrol over it.
  EXPECT_EQ(answer(run(Enroll{revision(), secret_chars(kOtherPassphrase), true})), "conflict");
  EXPECT_TRUE(opens_with(kPassphrase));
}

TEST_F(RequestServiceTest, UnlockChecksRevisionThenPassphraseAndPrunes) {
  const OwnVault own(*vault_);
  // No log exists yet, so an unlock answers "locked" rather than failing on the passphrase.
  EXPECT_EQ(answer(run(Unlock{revision(), secret_chars(kPassphrase)})), "locked");  // off
  EXPECT_EQ(answer(run(Unlock{"stale", secret_chars(kPassphrase)})), "conflict");

  LoggingReply saved = unlocked_with(log_with_expired_records());
  ASSERT_EQ((*saved.records)["fastingSessions"].size(), 1u);  // the save pruned already

  // The revision is checked before the passphrase is even looked at.
  EXPECT_EQ(answer(run(Unlock{"stale", secret_chars("short")})), "conflict");
  EXPECT_FALSE(vault_->lease || vault_->session);  // ended first, whatever follows
  // A well-formed but wrong passphrase fails authentication.
  EXPECT_EQ(answer(run(Unlock{revision(), secret_chars(kOtherPassphrase)})), "authentication");
  // The session ended before the failed attempts, so the lease from the save no longer touches
  // anything.
  EXPECT_EQ(answer(run(Touch{*saved.lease})), "locked");

  const VaultHeader before = header();
  LoggingReply unlocked = unlock();
  EXPECT_EQ(unlocked.state, "unlocked");
  EXPECT_NE(unlocked.revision, before.revision);
  // An unlock writes a new revision and a new epoch and issues a new lease, while the records stay
  // as saved.
  EXPECT_NE(header().epoch, before.epoch);
  EXPECT_NE(*unlocked.lease, *saved.lease);
  EXPECT_EQ(to_canonical_json_text(*unlocked.records), to_canonical_json_text(*saved.records));
  EXPECT_FALSE(unlocked.records_text.empty());  // sealed, so sent as sealed
}

TEST_F(RequestServiceTest, UnlockPrunesWhatAgedWhileLocked) {
  LoggingReply saved = unlocked_with(log_with_expired_records());
  ASSERT_EQ((*saved.records)["entries"].size(), 1u);
  ok(Lock{});
  // Ninety-one days later the kept session has aged out as well.
  wall_ += 91 * kDay;
  // The kept session ended a day before kNow, so 91 days later it is 92 days old and is pruned
  // together with its entry.
  LoggingReply unlocked = unlock();
  EXPECT_EQ((*unlocked.records)["fastingSessions"].size(), 0u);
  EXPECT_EQ((*unlocked.records)["entries"].size(), 0u);
}

// An unlock seals the log again from the text it opened when that text is
// the log's canonical text and pruning left the log as it was; any other
// text is written anew. Either way the row then holds the canonical text.
TEST_F(RequestServiceTest, UnlockSealsTheCanonicalTextOfTheLogItOpened) {
  const OwnVault own(*vault_);
  // Enrols too; the save prunes as an unlock would.
  const Json pruned = *unlocked_with(log_with_expired_records()).records;
  const Json kept = log_with_one_note(7);
  Json schema_two = kept;
  schema_two["schemaVersion"] = 2;
  schema_two.erase("dailyLogs");
  const struct {
    const char* name;
    std::string stored;
    std::string sealed;  // what the row must hold after the unlock
  } cases[] = {
      {"canonical", to_canonical_json_text(kept), to_canonical_json_text(kept)},
      {"with white space", " " + to_canonical_json_text(kept), to_canonical_json_text(kept)},
      {"members out of order", to_json_text(kept), to_canonical_json_text(kept)},
      {"at schema 2", to_canonical_json_text(schema_two), to_canonical_json_text(kept)},
      {"with records to prune", to_canonical_json_text(log_with_expired_records()), to_canonical_json_text(pruned)},
  };
  // Guards the "members out of order" case: if the plain text were already canonical, that case
  // would test nothing new.
  ASSERT_NE(to_json_text(kept), to_canonical_json_text(kept));
  // Each case starts from a locked log, so the unlock inside the loop opens the stored text.
  ok(Lock{});
  const VaultHeader enrolled = header();
  const auto salt = std::span<const std::uint8_t, kLogSaltBytes>(enrolled.payload->salt.data(), kLogSaltBytes);
  auto key = derive_log_key(kPassphrase, salt);
  ASSERT_TRUE(key.ok());
  for (const auto& c : cases) {
    const std::string at = revision();
    // Seals the stored text under the current revision and writes it in place, as if the row had
    // been written by other means.
    auto sealed = seal_log_text(secret_chars(c.stored), at, salt, *key);
    ASSERT_TRUE(sealed.ok()) << c.name;
    ASSERT_TRUE(in_immediate_transaction(vault_->connection, [&] {
      const OwnVault held(*vault_);
      return write_vault_row(vault_->connection, at, header().epoch, sealed->payload);
    }).ok()) << c.name;

    LoggingReply unlocked = unlock();  // ok() holds its text to the records' canonical text
    ASSERT_EQ(unlocked.state, "unlocked") << c.name;
    EXPECT_EQ(as_text(unlocked.records_text), c.sealed) << c.name;
    const VaultHeader row = header();
    // Opens the row directly, with associated data built from the row's revision and the salt, to
    // check the bytes stored and not only the reply.
    auto plaintext = open_bytes(row.payload->ciphertext, vault_associated_data(row.revision, salt),
                                std::span<const std::uint8_t, kNonceBytes>(row.payload->nonce.data(), kNonceBytes),
                                *key);
    ASSERT_TRUE(plaintext.ok()) << c.name;
    EXPECT_EQ(as_text(*plaintext), c.sealed) << c.name;
    // Locks again, so the next case writes its row while no session is open.
    ok(Lock{});
  }
}

TEST_F(RequestServiceTest, SaveNeedsLeaseSessionEpochRevisionAndSchemaThree) {
  const OwnVault own(*vault_);
  LoggingReply enrolled = enroll();
  const std::string lease = *enrolled.lease;
  // A lease that does not match answers "locked" before the revision is looked at.
  EXPECT_EQ(answer(run(Save{enrolled.revision, "not the lease", empty_document(3)})), "locked");
  EXPECT_EQ(answer(run(Save{"stale", lease, empty_document(3)})), "conflict");
  // A save accepts only schema 3 documents; a schema 2 document is invalid data here, even though
  // an unlock migrates one.
  EXPECT_EQ(answer(run(Save{enrolled.revision, lease, empty_document(2)})), "invalid-data");
  EXPECT_EQ(answer(run(Save{enrolled.revision, lease, Json("not a document")})), "invalid-data");

  LoggingReply saved = ok(Save{enrolled.revision, lease, log_with_expired_records()});
  EXPECT_EQ(saved.lease, lease);  // kept
  EXPECT_EQ((*saved.records)["fastingSessions"].size(), 1u);
  EXPECT_EQ((*saved.records)["entries"].size(), 1u);
  EXPECT_FALSE(saved.records_text.empty());
  EXPECT_EQ(saved.revision, revision());
  EXPECT_EQ(header().epoch, vault_->session->epoch);  // a save keeps the epoch

  // Another lock rotated the row's epoch: this session's key cannot write.
  ASSERT_TRUE(write_vault_epoch(vault_->connection, "00000000-0000-0000-0000-000000000000").ok());
  EXPECT_EQ(answer(run(Save{saved.revision, lease, empty_document(3)})), "locked");

  // A lease from before a lock.
  LoggingReply unlocked = unlock();
  ok(Lock{});
  // The lock ended the session, so its lease can no longer save even with the current revision.
  EXPECT_EQ(answer(run(Save{unlocked.revision, *unlocked.lease, empty_document(3)})), "locked");
}

// Rows of the session's own epoch that it did not write as they stand: a
// save must open each in full and answer what the open answers, however
// much of the row is still the one the session wrote last.
TEST_F(RequestServiceTest, ASaveOpensARowItDidNotWriteAsItStands) {
  const OwnVault own(*vault_);
  LoggingReply saved = unlocked_with(log_with_one_note(1));
  const VaultHeader written = header();
  const auto salt = std::span<const std::uint8_t, kLogSaltBytes>(written.payload->salt.data(), kLogSaltBytes);
  // Seals a document under the row's revision and salt with a chosen key, so each case differs
  // from the session's row in one respect only.
  auto sealed_here = [&](const Json& document, const LogKey& key) {
    auto sealed = seal_log_document(document, written.revision, salt, key);
    EXPECT_TRUE(sealed.ok());
    return std::move(*sealed);
  };
  Json four = empty_document(3);
  four["schemaVersion"] = 4;
  auto other_key = derive_log_key(kOtherPassphrase, salt);
  ASSERT_TRUE(other_key.ok());
  SealedPayload flipped = *written.payload;
  // Flips one bit in the middle of the ciphertext, which must break authentication.
  flipped.ciphertext[flipped.ciphertext.size() / 2] ^= 0x01;
  SealedPayload other_nonce = *written.payload;
  other_nonce.nonce[0] ^= 0x01;

  const struct {
    const char* name;
    SealedPayload payload;
    const char* answer;
  } cases[] = {
      {"a document that is not a log", sealed_here(Json::object(), vault_->session->key), "invalid-data"},
      {"a log of a newer schema", sealed_here(four, vault_->session->key), "protected-version"},
      {"a log under another key", sealed_here(log_with_one_note(1), *other_key), "authentication"},
      {"one byte of the ciphertext changed", flipped, "authentication"},
      {"another nonce", other_nonce, "authentication"},
  };
  for (const auto& c : cases) {
    // Writes each payload under the same revision and epoch the session last wrote, so only the
    // payload's content can make the save fail.
    ASSERT_TRUE(write_vault_row(vault_->connection, written.revision, written.epoch, c.payload).ok()) << c.name;
    EXPECT_EQ(answer(run(Save{written.revision, *saved.lease, log_with_one_note(2)})), c.answer) << c.name;
    // The revision is unchanged, which shows the failed save wrote nothing.
    EXPECT_EQ(header().revision, written.revision) << c.name;  // nothing written
  }
  // Its payload moved to another revision no longer opens there.
  const std::string moved = "22222222-2222-4222-8222-222222222222";
  ASSERT_TRUE(write_vault_row(vault_->connection, moved, written.epoch, *written.payload).ok());
  // The associated data includes the revision, so the same payload stored under another revision
  // fails authentication.
  EXPECT_EQ(answer(run(Save{moved, *saved.lease, log_with_one_note(2)})), "authentication");

  // The row as the session wrote it saves again.
  ASSERT_TRUE(write_vault_row(vault_->connection, written.revision, written.epoch, *written.payload).ok());
  LoggingReply again = save(saved, log_with_one_note(3));
  EXPECT_EQ(again.revision, revision());
  EXPECT_TRUE(opens_with(kPassphrase));
}

TEST_F(RequestServiceTest, LockRotatesTheEpochAndKeepsTheExport) {
  const OwnVault own(*vault_);
  LoggingReply enrolled = enroll();
  give_preview_and_export();
  const VaultHeader before = header();
  LoggingReply locked = ok(Lock{});
  EXPECT_EQ(locked.state, "locked");
  // A lock keeps the revision and gives no records or lease, but it rotates the epoch in the row.
  EXPECT_EQ(locked.revision, before.revision);
  EXPECT_FALSE(locked.records || locked.lease);
  EXPECT_NE(header().epoch, before.epoch);
  EXPECT_FALSE(vault_->session || vault_->lease || vault_->preview);
  // The pending export survives the lock, while the session, lease and preview are all dropped.
  EXPECT_TRUE(vault_->pending_export);
  // Already locked: still a fresh epoch and the status reply.
  const std::string epoch = header().epoch;
  // Locking an already locked log still writes a fresh epoch.
  EXPECT_EQ(ok(Lock{}).state, "locked");
  EXPECT_NE(header().epoch, epoch);
  EXPECT_EQ(answer(run(Touch{*enrolled.lease})), "locked");
}

TEST_F(RequestServiceTest, DeleteNeedsTheLeaseAndEndsTheSessionWhateverFollows) {
  const OwnVault own(*vault_);
  LoggingReply enrolled = enroll();
  give_preview_and_export();
  // A wrong lease answers "locked" and leaves the session running, though the preview and export
  // are already gone.
  EXPECT_EQ(answer(run(Delete{enrolled.revision, "not the lease"})), "locked");
  EXPECT_FALSE(vault_->preview || vault_->pending_export);  // dropped before the lease check
  EXPECT_TRUE(vault_->session);

  // A stale revision is a conflict and ends the session, but the payload stays in the row.
  EXPECT_EQ(answer(run(Delete{"stale", *enrolled.lease})), "conflict");
  EXPECT_FALSE(vault_->session || vault_->lease);
  EXPECT_TRUE(header().payload);

  LoggingReply unlocked = unlock();
  LoggingReply deleted = ok(Delete{unlocked.revision, *unlocked.lease});
  EXPECT_EQ(deleted.state, "off");
  // Deleting writes a fresh revision and removes the payload, and the state becomes "off".
  EXPECT_NE(deleted.revision, unlocked.revision);
  EXPECT_FALSE(header().payload);
  EXPECT_FALSE(vault_->session || vault_->lease);
}

TEST_F(RequestServiceTest, DeleteOfARowThatWentOffMeanwhile) {
  const OwnVault own(*vault_);
  LoggingReply enrolled = enroll();
  // Turns the row off directly, with a new revision but the session's epoch, as if another request
  // had deleted it meanwhile.
  ASSERT_TRUE(write_vault_off(vault_->connection, "11111111-1111-1111-1111-111111111111",
                              vault_->session->epoch)
                  .ok());
  LoggingReply deleted = ok(Delete{revision(), *enrolled.lease});
  EXPECT_EQ(deleted.state, "off");
  // The delete still answers "off" and writes a revision of its own rather than reporting the one
  // found.
  EXPECT_NE(deleted.revision, "11111111-1111-1111-1111-111111111111");
}

TEST_F(RequestServiceTest, ForgetNeedsTheExactConfirmationOnly) {
  const OwnVault own(*vault_);
  enroll();
  give_preview_and_export();
  for (const char* wrong : {"zgbqxy hliyt pvun", "ZGBQXY HLIYT PVUN ", " ZGBQXY HLIYT PVUN", "ZGBQXY HLIYT PVU", ""}) {
    // Every text that is not exactly the confirmation is denied.
    EXPECT_EQ(answer(run(Forget{revision(), wrong})), "denied") << '"' << wrong << '"';
  }
  // Each denied attempt still dropped the preview, the export and the lease.
  EXPECT_FALSE(vault_->preview || vault_->pending_export || vault_->lease);
  EXPECT_TRUE(vault_->session);  // ended only after the confirmation
  EXPECT_EQ(answer(run(Forget{"stale", std::string(kForgetConfirmation)})), "conflict");
  // A stale revision with the right confirmation is a conflict and ends the session.
  EXPECT_FALSE(vault_->session);

  LoggingReply forgotten = ok(Forget{revision(), std::string(kForgetConfirmation)});
  EXPECT_EQ(forgotten.state, "off");
  // Forgetting removes the payload and leaves the log "off", from which enrolment starts again.
  EXPECT_FALSE(header().payload);
  // And enrolment works again.
  EXPECT_EQ(enroll().state, "unlocked");
}

TEST_F(RequestServiceTest, ChangeSecretNeedsTheOldPassphraseItself) {
  LoggingReply enrolled = enroll();
  const std::string lease = *enrolled.lease;
  // The new passphrase must pass the passphrase rule; a short one is invalid data.
  EXPECT_EQ(answer(run(ChangeSecret{revision(), lease, secret_chars(kPassphrase), secret_chars("short")})),
            "invalid-data");
  // A wrong old passphrase fails authentication, even though the session already holds the key.
  EXPECT_EQ(answer(run(ChangeSecret{revision(), lease, secret_chars("the wrong old passphrase"),
                                    secret_chars(kOtherPassphrase)})),
            "authentication");
  // The failed change left the row sealed under the original passphrase.
  EXPECT_TRUE(opens_with(kPassphrase));
  EXPECT_EQ(ok(Touch{lease}).state, "locked");  // session and lease continue
  EXPECT_EQ(answer(run(ChangeSecret{"stale", lease, secret_chars(kPassphrase), secret_chars(kOtherPassphrase)})),
            "conflict");

  const VaultHeader before = header();
  LoggingReply changed =
      ok(ChangeSecret{revision(), lease, secret_chars(kPassphrase), secret_chars(kOtherPassphrase)});
  EXPECT_EQ(changed.state, "unlocked");
  // A successful change issues a new lease, rotates the epoch and stores a new salt.
  EXPECT_NE(*changed.lease, lease);
  EXPECT_NE(header().epoch, before.epoch);
  EXPECT_NE(header().payload->salt, before.payload->salt);
  // The new key is the session's: saving works under it.
  LoggingReply saved = save(changed, log_with_one_note(7));
  EXPECT_TRUE(opens_with(kOtherPassphrase));
  EXPECT_FALSE(opens_with(kPassphrase));

  ok(Lock{});
  // After the change, the original passphrase no longer unlocks the log.
  EXPECT_EQ(answer(run(Unlock{revision(), secret_chars(kPassphrase)})), "authentication");
  LoggingReply unlocked = unlock(kOtherPassphrase);
  EXPECT_EQ(to_canonical_json_text(*unlocked.records), to_canonical_json_text(*saved.records));
}

TEST_F(RequestServiceTest, OnlyTheLastExportCanBeTakenAndOnlyForFiveMinutes) {
  LoggingReply saved = unlocked_with(log_with_one_note(1));
  // A stale revision makes even a read-only export a conflict.
  EXPECT_EQ(answer(run(Export{"stale", *saved.lease, secret_chars(kOtherPassphrase)})), "conflict");
  LoggingReply first = ok(Export{saved.revision, *saved.lease, secret_chars(kOtherPassphrase)});
  LoggingReply second = ok(Export{saved.revision, *saved.lease, secret_chars(kOtherPassphrase)});
  ASSERT_TRUE(first.backup && second.backup);
  EXPECT_NE(*first.backup, *second.backup);  // a fresh salt and nonce each time
  EXPECT_EQ(second.revision, revision());    // the row is not written
  EXPECT_EQ(second.lease, saved.lease);
  EXPECT_EQ(to_canonical_json_text(*second.records), to_canonical_json_text(*saved.records));

  // The archive holds the log under its own passphrase.
  auto bytes = read_log_archive(*second.backup);
  ASSERT_TRUE(bytes.ok());
  auto opened = open_log_archive(*bytes, kOtherPassphrase, wall_);
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(to_canonical_json_text(*opened), to_canonical_json_text(*saved.records));

  const OwnVault own(*vault_);
  EXPECT_FALSE(take_pending_export(*vault_, *first.backup, boot_));
  EXPECT_FALSE(take_pending_export(*vault_, *second.backup, boot_));  // taking removes it

  // An export survives a lock, and lives for fewer than 300 whole seconds.
  LoggingReply third = ok(Export{saved.revision, *saved.lease, secret_chars(kOtherPassphrase)});
  // The boot time of the third export, from which the 300-second limit is measured.
  const auto exported = boot_;
  ok(Lock{});
  // Taken at 299.999 s after the export, after a lock, it is still there.
  EXPECT_TRUE(take_pending_export(*vault_, *third.backup, exported + 299s + 999ms));
  // The successful take removed it, so it is put back with its original time to test the limit
  // itself.
  vault_->pending_export = PendingExport{*third.backup, exported};
  EXPECT_FALSE(take_pending_export(*vault_, *third.backup, exported + 300s));
}

// An archive whose header states `schema_byte` over `document`'s own text.
std::string archive_stating(std::uint8_t schema_byte, const Json& document, const char* passphrase) {
  auto text = write_log_archive(document, passphrase);
  EXPECT_TRUE(text.ok());
  auto archive = *read_log_archive(*text);
  // Overwrites the archive's schema byte at offset 9.
  archive[9] = schema_byte;
  // The salt and nonce are read from their offsets in the archive header, so the key and nonce
  // match those of the original archive.
  const auto salt = std::span(archive).subspan<11, kLogSaltBytes>();
  const auto nonce = std::span(archive).subspan<27, kNonceBytes>();
  auto key = derive_log_key(passphrase, salt);
  const std::string plaintext = to_canonical_json_text(document);
  std::vector<std::uint8_t> sealed(plaintext.size() + kTagBytes);
  // The first 51 bytes, now holding the altered schema byte, are the associated data, so the
  // resealed archive still authenticates.
  EXPECT_TRUE(seal_bytes(plaintext, std::span(archive).first(51), nonce, *key, sealed).ok());
  // Cuts the archive back to the 51-byte header before appending the new ciphertext and tag.
  archive.resize(51);
  archive.insert(archive.end(), sealed.begin(), sealed.end());
  // sodium_base64_encoded_len counts a terminating NUL, which sodium_bin2base64 writes.
  std::string out(sodium_base64_encoded_len(archive.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), archive.data(), archive.size(), sodium_base64_VARIANT_ORIGINAL);
  // Drops that trailing NUL, so the archive text is base64 only.
  out.resize(out.size() - 1);
  return out;
}

TEST_F(RequestServiceTest, PreviewRestoreCountsWhatARestoreWouldBring) {
  const OwnVault own(*vault_);
  Json backup_log = log_with_expired_records();
  // A session started an hour ago and still recording, which makes the preview report active.
  backup_log["fastingSessions"].push_back(session(false, id_of(5), kNow - 3600'000, std::nullopt));
  backup_log["dailyLogs"].push_back(daily_log(id_of(6), "2024-05-30"));
  const std::string backup = *write_log_archive(backup_log, kOtherPassphrase);

  LoggingReply current = unlocked_with(log_with_one_note(9));
  give_preview_and_export();
  // The log's own passphrase is not the archive's, so the preview fails authentication.
  EXPECT_EQ(answer(run(PreviewRestore{current.revision, *current.lease, secret_chars(kPassphrase), backup})),
            "authentication");
  EXPECT_FALSE(vault_->preview);  // dropped, and no new one
  // A text that is not base64 is invalid data.
  EXPECT_EQ(answer(run(PreviewRestore{current.revision, *current.lease, secret_chars(kOtherPassphrase), "%%%"})),
            "invalid-data");

  LoggingReply previewed =
      ok(PreviewRestore{current.revision, *current.lease, secret_chars(kOtherPassphrase), backup});
  ASSERT_TRUE(previewed.preview);
  const RestorePreview& preview = *previewed.preview;
  EXPECT_TRUE(is_canonical_uuid(preview.token));
  EXPECT_EQ(preview.sessions, 2u);  // the old session is gone
  EXPECT_EQ(preview.entries, 2u);   // one entry and the daily log
  EXPECT_EQ(preview.expired, 2u);   // the old session and its entry
  EXPECT_TRUE(preview.active);
  // The reply shows the current log; the row is untouched.
  EXPECT_EQ(to_canonical_json_text(*previewed.records), to_canonical_json_text(*current.records));
  EXPECT_EQ(previewed.revision, revision());
  EXPECT_EQ(previewed.lease, current.lease);
  // The preview leaves the pending export in place, unlike the earlier failed preview, which
  // dropped the old preview.
  EXPECT_TRUE(vault_->pending_export);

  LoggingReply restored = ok(Restore{current.revision, *current.lease, preview.token});
  EXPECT_NE(*restored.lease, *current.lease);  // a restore issues a new lease
  EXPECT_EQ((*restored.records)["fastingSessions"].size(), 2u);
  // The restored log holds the pruned backup: one entry and one daily log remain, counted together
  // as two in the preview.
  EXPECT_EQ((*restored.records)["entries"].size(), 1u);
  EXPECT_EQ((*restored.records)["dailyLogs"].size(), 1u);
  EXPECT_TRUE(opens_with(kPassphrase));  // restored under the log's own key
}

TEST_F(RequestServiceTest, ArchivesOfOtherSchemas) {
  const OwnVault own(*vault_);
  LoggingReply current = enroll();
  auto preview = [&](const std::string& backup) {
    return answer(run(PreviewRestore{current.revision, *current.lease, secret_chars(kOtherPassphrase), backup}));
  };
  Json two = empty_document(2);
  two["fastingSessions"].push_back(session(false, id_of(1), kNow - kDay, kNow - 1000));
  // A schema 2 archive is migrated during the preview, so the stored preview is at schema 3 with
  // an empty dailyLogs array.
  EXPECT_EQ(preview(*write_log_archive(two, kOtherPassphrase)), "unlocked");  // migrated
  EXPECT_EQ(to_canonical_json_text(vault_->preview->document.value["dailyLogs"]), "[]");
  EXPECT_EQ(vault_->preview->document.value["schemaVersion"], 3);
  // The header states schema 3 but the document inside is schema 2, so the preview is invalid
  // data.
  EXPECT_EQ(preview(archive_stating(0x03, two, kOtherPassphrase)), "invalid-data");
  Json four = empty_document(3);
  four["schemaVersion"] = 4;
  // A document newer than schema 3 answers protected-version.
  EXPECT_EQ(preview(archive_stating(0x03, four, kOtherPassphrase)), "protected-version");
  // A failed preview leaves no preview behind.
  EXPECT_FALSE(vault_->preview);
}

TEST_F(RequestServiceTest, ARestoreIsTheVeryNextStepOrAConflict) {
  const OwnVault own(*vault_);
  const std::string backup = *write_log_archive(log_with_one_note(4), kOtherPassphrase);
  LoggingReply current = enroll();
  auto preview = [&] {
    const OwnVault held(*vault_);
    // Reads the lease from the vault, because a restore replaces it and the reply in hand may hold
    // an old one.
    auto reply = ok(PreviewRestore{revision(), *vault_->lease, secret_chars(kOtherPassphrase), backup});
    return reply.preview->token;
  };
  // A save in between drops the preview.
  std::string token = preview();
  LoggingReply saved = save(current, log_with_one_note(5));
  // The save dropped the preview, so its token now only conflicts.
  EXPECT_EQ(answer(run(Restore{saved.revision, *saved.lease, token})), "conflict");

  // A wrong token spends the preview.
  token = preview();
  EXPECT_EQ(answer(run(Restore{saved.revision, *saved.lease, std::string(36, '0')})), "conflict");
  // The wrong token spent the preview, so the right token is a conflict as well.
  EXPECT_EQ(answer(run(Restore{saved.revision, *saved.lease, token})), "conflict");

  // A stale revision too.
  token = preview();
  EXPECT_EQ(answer(run(Restore{"stale", *saved.lease, token})), "conflict");
  // A stale revision also drops the preview.
  EXPECT_FALSE(vault_->preview);

  // A wrong lease leaves it; the right one then restores.
  token = preview();
  // A wrong lease answers "locked" and keeps the preview, so the right lease can still restore it.
  EXPECT_EQ(answer(run(Restore{saved.revision, "not the lease", token})), "locked");
  ASSERT_TRUE(vault_->preview);
  LoggingReply restored = ok(Restore{saved.revision, *saved.lease, token});
  // The backup note is a day old, so the restored log equals the backup exactly.
  EXPECT_EQ(to_canonical_json_text(*restored.records), to_canonical_json_text(log_with_one_note(4)));

  // A lock in between drops it as well.
  token = preview();
  ok(Lock{});
  LoggingReply unlocked = unlock();
  // Locking and unlocking dropped the preview, so its token conflicts.
  EXPECT_EQ(answer(run(Restore{unlocked.revision, *unlocked.lease, token})), "conflict");
}

struct GapCase {
  const char* name;
  // How far the boot clock moves since the last request.
  std::chrono::nanoseconds boot_step;
  // Signed, so a negative step moves the wall clock back.
  std::int64_t wall_step_ms;
  bool locks;
};

class TimeGapAtARequest : public RequestServiceTest, public ::testing::WithParamInterface<GapCase> {};

TEST_P(TimeGapAtARequest, LocksBeforeTheOpRuns) {
  const GapCase& c = GetParam();
  LoggingReply enrolled = enroll();
  // Adds the step as a signed value, so a step of -1 subtracts one millisecond from the unsigned
  // wall clock.
  wall_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(wall_) + c.wall_step_ms);
  boot_ += c.boot_step;
  const OwnVault own(*vault_);
  // Called directly and not through run, so the gap is exactly the case's steps, with no extra
  // second added.
  auto reply = handle_logging_request(*vault_, Save{enrolled.revision, *enrolled.lease, empty_document(3)},
                                      wall_, boot_);
  EXPECT_EQ(answer(reply), c.locks ? "locked" : "unlocked");
  // A request that met a gap locked the vault before the save ran, which leaves no lease.
  EXPECT_EQ(vault_->lease.has_value(), !c.locks);
}

// The boot clock may advance up to exactly 15 s; one nanosecond more locks. The wall clock going
// back even 1 ms locks, and with a one-second boot step a wall step of 15,000 ms passes while
// 15,001 ms locks.
const GapCase kGapCases[] = {
    {"fifteen_seconds", 15s, 15'000, false},
    {"fifteen_seconds_and_a_nanosecond", 15s + 1ns, 15'000, true},
    {"twenty_seconds_asleep", 20s, 20'000, true},
    {"wall_clock_back_a_millisecond", 1s, -1, true},
    {"wall_clock_ahead_15000_ms", 1s, 15'000, false},
    {"wall_clock_ahead_15001_ms", 1s, 15'001, true},
};
INSTANTIATE_TEST_SUITE_P(Gaps, TimeGapAtARequest, ::testing::ValuesIn(kGapCases),
                         [](const ::testing::TestParamInfo<GapCase>& info) { return info.param.name; });

TEST_F(RequestServiceTest, RecordCounts) {
  Json d = log_with_expired_records();
  d["dailyLogs"].push_back(daily_log(id_of(8), "2024-05-30"));
  // Counts the records without pruning: two sessions, two entries and one daily log make 5, the
  // expired session and entry included.
  EXPECT_EQ(count_log_records(d), 5u);
  // Both sessions have ended, so none is recording until an unended daily session is added.
  EXPECT_FALSE(has_recording_session(d));
  d["dailySessions"].push_back(session(true, id_of(9), kNow - 1000, std::nullopt));
  EXPECT_TRUE(has_recording_session(d));
  EXPECT_EQ(count_log_records(empty_document(3)), 0u);
}

}  // namespace
}  // namespace orvane::logging
