/*
 * Drives crash-writer child processes against one data folder and checks each kill against a model
 * of the vault row. A lane starts a writer with `start`, feeds every report through `apply`, and
 * ends with `finish`; `end_unchecked` ends it without the check, so the next writer recovers the
 * folder. `apply` pairs each begun step with its answer and moves `model_` on. `check_row` reopens
 * the vault and requires the row to equal `model_` or the state the pending step would commit.
 * Derived keys are cached per passphrase and salt in `keys_`, so one salt is derived once however
 * many kills read it.
 */
#include "crash_lane.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "logging/vault_payload.h"
#include "logging/vault_setup.h"
#include "own_vault.h"
#include "support/clocks.h"

namespace orvane::logging::testing {
namespace {

namespace fs = std::filesystem;

std::string integrity(sqlite::Database& db) {
  auto check = db.prepare("PRAGMA integrity_check");
  if (!check || check->step() != sqlite::Step::Row) return "<no answer>";
  return std::string(check->column_text(0));
}

// SQLite writes a journal's header magic only once the journal is synced;
// before that the database file is untouched and the journal is not hot.
bool hot_journal(const fs::path& journal) {
  static constexpr unsigned char kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
  // A missing journal, or one shorter than the magic, fails the read and so counts as not hot.
  std::ifstream in(journal, std::ios::binary);
  char header[8] = {};
  return in.read(header, sizeof header) && std::memcmp(header, kMagic, sizeof kMagic) == 0;
}

// Joins with commas and no leading one: {"save", "restore"} gives "save,restore", and an empty
// list gives "".
std::string join(const std::vector<std::string>& words) {
  std::string text;
  for (const auto& word : words) text += (text.empty() ? "" : ",") + word;
  return text;
}

}  // namespace

CrashLane::CrashLane(fs::path data_folder, std::uint64_t notes_ms)
    : data_folder_(std::move(data_folder)), notes_ms_(notes_ms) {}

CrashChild CrashLane::start(const std::vector<std::string>& ops, std::size_t first_op,
                            std::optional<WriterKill> kill) const {
  // The writer reads these by position: folder, report descriptor, passphrase index, joined ops,
  // first op index and note clock. Passing `model_.secret` starts a restarted writer with the
  // passphrase the suite believes is in force.
  std::vector<std::string> arguments = {data_folder_.string(), std::to_string(CrashChild::kReportFd),
                                        std::to_string(model_.secret), join(ops), std::to_string(first_op),
                                        std::to_string(notes_ms_)};
  // The four kill words are appended only when a kill point is given, so a writer without them
  // runs until it is killed from outside.
  if (kill) {
    arguments.push_back(std::to_string(kill->step));
    arguments.push_back(kill->point.calls == CountedCalls::syncs ? "syncs" : "changes");
    arguments.push_back(std::to_string(kill->point.number));
    arguments.push_back(kill->point.after ? "after" : "before");
  }
  return CrashChild(arguments);
}

void CrashLane::apply(const StepReport& report) {
  SCOPED_TRACE(report_line(report));
  // `rfind(..., 0)` tests for a prefix: CrashChild::next marks a line it cannot parse as
  // "unreadable: …".
  ASSERT_NE(report.op.rfind("unreadable", 0), 0u) << report.op;
  // A begin report only records the step. Its expected revision is checked only once a log exists,
  // because before the first save there is no revision to agree with.
  if (!report.done) {
    ASSERT_FALSE(pending_) << "a step began before the last one was answered";
    if (model_.has_log) {
      EXPECT_EQ(report.revision, model_.revision) << "the writer saw another row";
    }
    pending_ = report;
    return;
  }
  ASSERT_TRUE(pending_ && pending_->step == report.step && pending_->op == report.op)
      << "an answer to a step that was not begun";
  // A writing step must produce a revision never seen in this lane, and any other step must leave
  // the revision unchanged.
  if (pending_->writes) {
    EXPECT_NE(report.revision, model_.revision);
    EXPECT_FALSE(seen_revisions_.contains(report.revision)) << "a revision came back";
  } else {
    EXPECT_EQ(report.revision, model_.revision) << "a step that writes nothing moved the row";
  }
  EXPECT_EQ(report.hash, pending_->hash == "same" ? model_.hash : pending_->hash);
  EXPECT_EQ(report.secret, pending_->secret);
  // This is computed before `model_` is overwritten. The salt is forgotten on the first log or a
  // passphrase change, so `check_row` reads the new one instead of comparing against the old.
  const bool new_salt = !model_.has_log || model_.secret != report.secret;
  model_.has_log = true;
  model_.revision = report.revision;
  model_.hash = report.hash;
  model_.secret = report.secret;
  if (new_salt) model_.salt.clear();
  seen_revisions_.insert(report.revision);
  pending_.reset();
}

void CrashLane::finish(CrashChild& child) {
  end_unchecked(child);
  // An ASSERT failing inside `end_unchecked` only returns from that helper, so this check keeps
  // `check_row` from running on a writer that was not confirmed dead.
  if (::testing::Test::HasFatalFailure()) return;
  check_row();
}

bool CrashLane::hot_journal_left() const {
  return hot_journal(data_folder_ / "logging" / "records.sqlite-journal");
}

void CrashLane::end_unchecked(CrashChild& child) {
  ASSERT_TRUE(child.started());
  // Reports the writer wrote before dying are still drained and applied; `next` returns none once
  // the pipe has ended and its last line has been read.
  child.kill();
  while (auto report = child.next()) apply(*report);
  const int status = child.reap();
  // A writer stopped at its own WriterKill point must show SIGKILL here too.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "the writer was not killed but ended with status " << status;
  ++counts_.kills;
}

void CrashLane::check_row() {
  const fs::path records = data_folder_ / "logging" / "records.sqlite";
  const fs::path journal = records.string() + "-journal";
  // This is counted before the reopen, which is what rolls a hot journal back.
  counts_.hot_journals += hot_journal(journal);

  auto vault = open_vault(kVaultIdentifier, orvane::Result<std::string>(data_folder_.string()));
  ASSERT_TRUE(vault.has_value()) << "the vault does not open after the kill";
  const OwnVault own(*vault);
  EXPECT_EQ(integrity(vault->connection), "ok");
  auto header = read_vault_header(vault->connection);
  ASSERT_TRUE(header.ok()) << logging_error_text(header.error());
  EXPECT_FALSE(hot_journal(journal)) << "the reopen left a hot journal in place";

  // A moved-from optional stays engaged, so the reset is needed to clear the begun step for the
  // next writer.
  const std::optional<StepReport> pending = std::move(pending_);
  pending_.reset();
  SCOPED_TRACE(pending ? "killed in " + report_line(*pending) : "killed between steps");
  // A row without a payload is accepted only while the model has never seen a log.
  if (!header->payload) {
    EXPECT_FALSE(model_.has_log) << "the log is gone";
    ++counts_.old_rows;
    return;
  }
  // Passphrases are indices 0 and 1, so the other one is `1 - secret`.
  const int other = 1 - model_.secret;
  // The old state survived. If the interrupted step was a rekey to the other passphrase, that
  // passphrase must not open the row.
  if (model_.has_log && header->revision == model_.revision) {
    ++counts_.old_rows;
    if (!model_.salt.empty()) {
      EXPECT_EQ(header->payload->salt, model_.salt);
    }
    expect_opens(*header, model_);
    if (pending && pending->writes && pending->secret == other) expect_refused(*header, other);
    model_.salt = header->payload->salt;
    return;
  }
  // The new state committed. It is built from the begun report, with "same" resolved to the
  // model's hash. The salt must differ from the known one exactly when the passphrase changed, and
  // after a change the old passphrase must be refused.
  ++counts_.new_rows;
  ASSERT_TRUE(pending && pending->writes) << "the row changed without a step that writes";
  EXPECT_FALSE(seen_revisions_.contains(header->revision)) << "an earlier revision came back";
  RowState next;
  next.has_log = true;
  next.revision = header->revision;
  next.hash = pending->hash == "same" ? model_.hash : pending->hash;
  next.secret = pending->secret;
  const bool rekeyed = !model_.has_log || next.secret != model_.secret;
  if (model_.has_log && !model_.salt.empty()) {
    EXPECT_EQ(header->payload->salt != model_.salt, rekeyed) << "the salt belongs to the other state";
  }
  expect_opens(*header, next);
  if (model_.has_log && rekeyed) expect_refused(*header, model_.secret);
  next.salt = header->payload->salt;
  model_ = std::move(next);
  seen_revisions_.insert(model_.revision);
}

void CrashLane::expect_opens(const VaultHeader& header, const RowState& state) {
  // The key is derived with the salt stored in this header, so it matches the row as written.
  auto opened = open_vault_payload(header, key_for(state.secret, header.payload->salt), now_ms());
  ASSERT_TRUE(opened.ok()) << "the row does not open with the passphrase in force: " << logging_error_text(opened.error());
  EXPECT_EQ(document_hash(*opened), state.hash) << "the row holds another document";
}

void CrashLane::expect_refused(const VaultHeader& header, int secret) {
  auto opened = open_vault_payload(header, key_for(secret, header.payload->salt), now_ms());
  ASSERT_FALSE(opened.ok()) << "the row opens with the passphrase not in force";
  // A refusal must be an authentication failure, not any other error, to show the wrong passphrase
  // is the reason.
  EXPECT_EQ(opened.error(), LoggingError::Authentication);
}

// `salt` must hold at least kLogSaltBytes bytes. A failed derivation is reported once and cached
// as an empty LogKey. The returned reference stays valid because std::map entries do not move on
// later inserts.
const LogKey& CrashLane::key_for(int secret, const std::vector<std::uint8_t>& salt) {
  const auto name = std::make_pair(secret, salt);
  auto found = keys_.find(name);
  if (found == keys_.end()) {
    auto key = derive_log_key(kCrashSecrets[secret],
                              std::span<const std::uint8_t, kLogSaltBytes>(salt.data(), kLogSaltBytes));
    if (!key) ADD_FAILURE() << "no key: " << logging_error_text(key.error());
    found = keys_.emplace(name, key ? std::move(*key) : LogKey{}).first;
  }
  return found->second;
}

}  // namespace orvane::logging::testing
