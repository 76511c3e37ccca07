// The crash-safety suite's writer: opens the vault in the data folder it is
// given, enrolls or unlocks, then saves, changes the passphrase and restores
// through the request service until it is killed. Every step is reported on
// a pipe before it runs and after it answered (crash_protocol.h). Any answer
// it did not expect ends it with exit status 3, which the suite fails on.
//
// crash_writer <data folder> <report fd> <secret 0|1> <ops> <first op> <notes' time ms>
//              [<kill step> <changes|syncs> <number> <before|after>]
// <ops> is a comma-separated list of kCrashOps; a kill step of -1 arms the
// kill point before the vault is opened.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "crash_protocol.h"
#include "dying_vfs.h"
#include "logging/request_service.h"
#include "logging/vault_setup.h"
#include "own_vault.h"

namespace orvane::logging::testing {
namespace {

[[noreturn]] void give_up(const std::string& why) {
  std::fprintf(stderr, "crash_writer: %s\n", why.c_str());
  std::exit(3);
}

struct Options {
  std::string data_folder;
  int report_fd = -1;
  int secret = 0;
  std::vector<std::string> ops;
  std::size_t first_op = 0;
  std::uint64_t notes_ms = 0;
  std::optional<int> kill_step;
  KillPoint kill;
};

Options read_options(int argc, char** argv) {
  if (argc != 7 && argc != 11) give_up("wrong arguments");
  Options options;
  options.data_folder = argv[1];
  options.report_fd = std::atoi(argv[2]);
  options.secret = std::atoi(argv[3]) == 1 ? 1 : 0;
  std::string list = argv[4];
  for (std::size_t from = 0; from <= list.size();) {
    const std::size_t comma = std::min(list.find(',', from), list.size());
    options.ops.push_back(list.substr(from, comma - from));
    from = comma + 1;
  }
  options.first_op = std::strtoul(argv[5], nullptr, 10);
  options.notes_ms = std::strtoull(argv[6], nullptr, 10);
  if (argc == 11) {
    options.kill_step = std::atoi(argv[7]);
    options.kill.calls = std::string(argv[8]) == "syncs" ? CountedCalls::syncs : CountedCalls::changes;
    options.kill.number = std::strtoull(argv[9], nullptr, 10);
    options.kill.after = std::string(argv[10]) == "after";
  }
  return options;
}

class Writer {
 public:
  Writer(LoggingVault& vault, const Options& options) : vault_(vault), options_(options) {
    secret_ = options.secret;
    clock_ms_ = vault.last_seen_ms;
    clock_boot_ = vault.last_seen;
  }

  void open() {
    auto status = answer(Status{});
    revision_ = status.revision;
    if (status.state == "off") {
      begin("enroll", true, document_hash(empty_document()), 0);
      auto reply = answer(Enroll{revision_, secret_chars(kCrashSecrets[0]), true});
      secret_ = 0;
      take_unlocked(reply);
      done("enroll");
    } else {
      begin("unlock", true, "same", secret_);
      take_unlocked(answer(Unlock{revision_, secret_chars(kCrashSecrets[secret_])}));
      done("unlock");
    }
  }

  void run_forever() {
    for (std::size_t turn = options_.first_op;; ++turn) {
      const std::string& op = options_.ops[turn % options_.ops.size()];
      if (op == "save") save();
      else if (op == "change-secret") change_secret();
      else if (op == "restore") restore();
      else give_up("unknown op " + op);
    }
  }

 private:
  void save() {
    Json next = grown_document(document_, options_.notes_ms);
    const std::string expected_hash = document_hash(next);
    begin("save", true, expected_hash, secret_);
    auto reply = answer(Save{revision_, lease_, std::move(next)});
    take_unlocked(reply);
    if (hash_ != expected_hash) give_up("save stored another document");
    done("save");
  }

  void change_secret() {
    const int next = 1 - secret_;
    begin("change-secret", true, "same", next);
    auto reply = answer(ChangeSecret{revision_, lease_, secret_chars(kCrashSecrets[secret_]),
                                     secret_chars(kCrashSecrets[next])});
    const std::string before = hash_;
    take_unlocked(reply);
    if (hash_ != before) give_up("change-secret changed the document");
    secret_ = next;
    done("change-secret");
  }

  void restore() {
    begin("export", false, "same", secret_);
    auto exported = answer(Export{revision_, lease_, secret_chars(kArchiveSecret)});
    if (!exported.backup) give_up("export without archive");
    const std::string archive = *exported.backup;
    const std::string archived_hash = hash_;
    done("export");

    save();

    begin("preview-restore", false, "same", secret_);
    auto previewed = answer(PreviewRestore{revision_, lease_, secret_chars(kArchiveSecret), archive});
    if (!previewed.preview) give_up("preview-restore without preview");
    const std::string token = previewed.preview->token;
    done("preview-restore");

    begin("restore", true, archived_hash, secret_);
    take_unlocked(answer(Restore{revision_, lease_, token}));
    if (hash_ != archived_hash) give_up("restore brought another document");
    done("restore");
  }

  // One request at a clock that moves a millisecond each time, so the
  // time-gap rule never locks a loaded machine's slow writer.
  LoggingReply answer(Request request) {
    ++clock_ms_;
    clock_boot_ += std::chrono::milliseconds(1);
    const OwnVault own(vault_);
    auto reply = handle_logging_request(vault_, std::move(request), clock_ms_, clock_boot_);
    if (!reply) {
      give_up("step " + std::to_string(step_) + " answered " + std::string(logging_error_text(reply.error())));
    }
    return std::move(*reply);
  }

  void take_unlocked(const LoggingReply& reply) {
    if (reply.state != "unlocked" || !reply.records || !reply.lease) give_up("not unlocked");
    revision_ = reply.revision;
    lease_ = *reply.lease;
    document_ = *reply.records;
    hash_ = document_hash(document_);
  }

  void begin(const char* op, bool writes, const std::string& hash, int secret) {
    send(StepReport{false, step_, op, writes, revision_, hash, secret, file_changes()});
    if (options_.kill_step && *options_.kill_step == step_) arm_kill_point(options_.kill);
  }

  void done(const char* op) {
    send(StepReport{true, step_, op, false, revision_, hash_, secret_, file_changes()});
    ++step_;
  }

  // One write per line: a line on a pipe is never split, so whatever the
  // suite reads was reported whole.
  void send(const StepReport& report) {
    const std::string line = report_line(report);
    if (::write(options_.report_fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
      give_up("cannot report");
    }
  }

  LoggingVault& vault_;
  const Options& options_;
  int secret_ = 0;
  int step_ = 0;
  std::string revision_;
  std::string lease_;
  Json document_;
  std::string hash_;
  std::uint64_t clock_ms_ = 0;
  std::chrono::nanoseconds clock_boot_{0};
};

}  // namespace
}  // namespace orvane::logging::testing

int main(int argc, char** argv) {
  using namespace orvane::logging;
  using namespace orvane::logging::testing;
  const Options options = read_options(argc, argv);
  if (!orvane::crypto_ready()) give_up("no libsodium");
  if (!install_dying_vfs()) give_up("cannot install the VFS");
  if (options.kill_step && *options.kill_step < 0) arm_kill_point(options.kill);
  auto vault = open_vault(kVaultIdentifier, orvane::Result<std::string>(options.data_folder));
  if (!vault) give_up("open_vault failed");
  Writer writer(*vault, options);
  writer.open();
  writer.run_forever();
}
