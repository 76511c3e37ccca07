#pragma once
// One vault folder the crash writer is started on, killed and restarted, and
// what the suite knows of its row: the last state the writer reported as
// committed and the step it had begun since. After every kill the folder is
// reopened as the program opens it and the row must be exactly the old
// state or exactly the new one: revision, document and the passphrase that
// opens it.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "crash_child.h"
#include "crash_protocol.h"
#include "dying_vfs.h"
#include "logging/log_key.h"
#include "logging/vault_header.h"

namespace orvane::logging::testing {

struct RowState {
  bool has_log = false;
  std::string revision;
  std::string hash;
  int secret = 0;
  std::vector<std::uint8_t> salt;  // empty until the suite has read it
};

// Where the writer dies by itself: at a counted file call of one step.
struct WriterKill {
  int step = 0;  // -1: counted from before the vault is opened
  KillPoint point;
};

struct LaneCounts {
  int kills = 0;
  int old_rows = 0;       // the step had not committed
  int new_rows = 0;       // it had
  int hot_journals = 0;  // the kill left a journal the reopen had to roll back
};

class CrashLane {
 public:
  CrashLane(std::filesystem::path data_folder, std::uint64_t notes_ms);

  CrashChild start(const std::vector<std::string>& ops, std::size_t first_op,
                   std::optional<WriterKill> kill = std::nullopt) const;

  // Checks one report against the model and moves the model on.
  void apply(const StepReport& report);

  // Reads reports until `wanted` returns true for one (answered) or the
  // writer ended (none).
  template <class Wanted>
  std::optional<StepReport> read_until(CrashChild& child, Wanted wanted) {
    while (auto report = child.next()) {
      apply(*report);
      if (wanted(*report)) return report;
    }
    return std::nullopt;
  }

  // Kills the writer unless it has died already, takes every report it
  // wrote, checks it died of SIGKILL, then reopens and checks the row.
  void finish(CrashChild& child);

  // The same, but the folder stays as the kill left it, for the next
  // writer to recover.
  void end_unchecked(CrashChild& child);

  // Whether the folder holds a journal SQLite must roll back.
  bool hot_journal_left() const;

  const RowState& model() const { return model_; }
  const LaneCounts& counts() const { return counts_; }

 private:
  void check_row();
  void expect_opens(const VaultHeader& header, const RowState& state);
  void expect_refused(const VaultHeader& header, int secret);
  const LogKey& key_for(int secret, const std::vector<std::uint8_t>& salt);

  std::filesystem::path data_folder_;
  std::uint64_t notes_ms_;
  RowState model_;
  std::optional<StepReport> pending_;
  std::set<std::string> seen_revisions_;
  std::map<std::pair<int, std::vector<std::uint8_t>>, LogKey> keys_;
  LaneCounts counts_;
};

}  // namespace orvane::logging::testing
