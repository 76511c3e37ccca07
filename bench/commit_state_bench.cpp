// commit_state and read_state through the page's road (permission check,
// strict argument reading, dispatcher, validation, canonical writing)
// against bare SQLite doing the same row work with the same pragmas on the
// same disk. Prints each as a ratio to its baseline, measured in this run.
// For the largest document a second baseline adds what any program must do
// with the text, the library's own DOM parse of it (nlohmann::json::parse),
// to the bare SQLite work.
//
// A valid settings document cannot reach 1 MiB (every text member is
// bounded and there are at most 1000 sessions), so the large case is the
// largest valid document: 1000 sessions with the longest id form.

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app_context.h"
#include "app/dispatcher.h"
#include "app/local_navigation.h"
#include "app/prepare.h"
#include "config/app_config.h"
#include "shell/headless/headless_shell.h"
#include "support/json_canonical.h"
#include "support/sqlite.h"

namespace {

using orvane::Json;
using Clock = std::chrono::steady_clock;

Json base_document() {
  auto parsed = orvane::parse_json_strict(R"({"schemaVersion":1,"preferences":{"schemaVersion":1,
    "schedule":{"schemaVersion":1,"eatingStart":"12:00","eatingEnd":"20:00","timeZonePolicy":"follow-device","enabled":true},
    "lastKnownTimeZone":"America/Argentina/ComodRivadavia","display":{"timeFormat":"system","theme":"system"},
    "sound":{"enabled":true,"volume":0.5,"eatingStartTone":"soft-bell","fastingStartTone":"gentle-rise","quietHours":{"start":"22:00","end":"07:00"}},
    "storage":{"rememberSettings":true,"historyEnabled":true}},"sessions":[]})");
  return *parsed;
}

// A document of about `bytes` compact bytes (never more than the largest valid one).
Json document_of(std::size_t bytes) {
  Json document = base_document();
  const Json schedule = document["preferences"]["schedule"];
  std::uint64_t start = 1'600'000'000'000;
  for (int i = 0; i < 1000 && orvane::compact_json_size(document, bytes) < bytes; ++i) {
    char id[64];
    std::snprintf(id, sizeof id, "urn:uuid:%08x-0000-4000-8000-000000000000", i);
    Json session = Json::object();
    session["schemaVersion"] = 1;
    session["id"] = id;
    session["startedAtMs"] = start;
    session["timeZone"] = "America/Argentina/ComodRivadavia";
    session["scheduleSnapshot"] = schedule;
    session["status"] = "ended";
    session["endedAtMs"] = start + 57'600'000;
    document["sessions"].push_back(session);
    start += 86'400'000;
  }
  return document;
}

// The median time of each body over `runs` rounds. Each round runs every
// body once, in turn, so that the program and its baselines meet the same
// moments of a busy machine and disk.
std::vector<double> medians_us(int runs, const std::vector<std::function<void()>>& bodies) {
  std::vector<std::vector<double>> times(bodies.size());
  for (int i = 0; i < runs; ++i) {
    for (std::size_t b = 0; b < bodies.size(); ++b) {
      const auto started = Clock::now();
      bodies[b]();
      times[b].push_back(std::chrono::duration<double, std::micro>(Clock::now() - started).count());
    }
  }
  std::vector<double> medians;
  for (auto& body_times : times) {
    std::sort(body_times.begin(), body_times.end());
    medians.push_back(body_times[body_times.size() / 2]);
  }
  return medians;
}

struct Program {
  orvane::config::AppConfig config = orvane::config::build_app_config(orvane::config::AssetTable{});
  orvane::app::AppContext context;
  std::unique_ptr<orvane::shell::HeadlessShell> shell;

  Program() {
    config.default_icon = orvane::config::Icon{};
    context.config = &config;
    orvane::shell::AppHandlers handlers;
    handlers.allow_navigation = orvane::app::allow_local_navigation;
    handlers.holds_secrets = orvane::app::holds_secrets;  // as the program's handlers
    handlers.dispatch = [this](orvane::shell::Invocation& call) {
      return orvane::app::dispatch_command(context, call);
    };
    handlers.prepare = [this](orvane::shell::Shell& s) { return orvane::app::prepare_app(context, s); };
    shell = std::make_unique<orvane::shell::HeadlessShell>(config, std::move(handlers));
    if (!shell->prepare()) std::abort();
  }
};

struct Bare {
  orvane::sqlite::Database db;
  orvane::sqlite::Statement upsert;
  unsigned count = 0;
  explicit Bare(const std::string& path) {
    auto opened = orvane::sqlite::Database::open(path);
    if (!opened || !opened->set_busy_timeout(3000) || !opened->apply_connection_settings()) std::abort();
    db = std::move(*opened);
    if (!db.exec("CREATE TABLE IF NOT EXISTS state (id INTEGER PRIMARY KEY CHECK(id=1), revision TEXT NOT NULL, data TEXT)")) std::abort();
    auto prepared = db.prepare("INSERT INTO state(id, revision, data) VALUES(1, ?1, ?2) ON CONFLICT(id) DO UPDATE SET revision=excluded.revision, data=excluded.data");
    if (!prepared) std::abort();
    upsert = std::move(*prepared);
  }
  // A fresh revision each time, as the program's; an identical row would let
  // SQLite skip the write altogether.
  void commit(const std::string& text) {
    char revision[40];
    std::snprintf(revision, sizeof revision, "%08x-0000-4000-8000-000000000000", ++count);
    if (!db.exec("BEGIN IMMEDIATE")) std::abort();
    if (!upsert.bind_text(1, revision) || !upsert.bind_text(2, text) ||
        upsert.step() != orvane::sqlite::Step::Done) {
      std::abort();
    }
    upsert.reset();
    if (!db.exec("COMMIT")) std::abort();
  }
  std::size_t read() {
    auto select = db.prepare("SELECT revision, data FROM state WHERE id=1");
    if (!select || select->step() != orvane::sqlite::Step::Row) std::abort();
    return select->column_text(1).size();
  }
  // The row read and its text turned into the library's own tree.
  std::size_t read_and_parse() {
    auto select = db.prepare("SELECT revision, data FROM state WHERE id=1");
    if (!select || select->step() != orvane::sqlite::Step::Row) std::abort();
    const std::string_view text = select->column_text(1);
    return nlohmann::json::parse(text.begin(), text.end()).size();
  }
  // The text turned into the library's tree, then committed as it came.
  void parse_and_commit(const std::string& text) {
    if (nlohmann::json::parse(text).size() == 0) std::abort();
    commit(text);
  }
};

void print_row(const char* what, std::size_t bytes, const char* baseline, double program_us,
               double baseline_us) {
  char label[96];
  std::snprintf(label, sizeof label, "%s, %zu-byte document%s", what, bytes, baseline);
  std::printf("%-58s %12.0f %12.0f %8.2f\n", label, program_us, baseline_us,
              program_us / baseline_us);
}

}  // namespace

int main() {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "orvane-bench-commit";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  ::setenv("XDG_DATA_HOME", root.c_str(), 1);

  Program program;
  Bare bare((root / "bare.sqlite").string());
  std::printf("%-58s %12s %12s %8s\n", "case", "program us", "base us", "ratio");

  std::string revision = "empty";
  for (std::size_t size : {std::size_t{4096}, std::size_t{1'048'576}}) {
    const Json document = document_of(size);
    const std::string text = orvane::to_canonical_json_text(document);
    const int runs = size < 100'000 ? 300 : 40;
    const bool largest = size > 100'000;
    // The page sends its arguments as text: the revision changes each time,
    // the document's text is built once, as the page's own would be.
    const std::string data_member = ",\"data\":" + orvane::to_json_text(document) + "}";
    const orvane::shell::Caller page{"main", std::string(orvane::shell::HeadlessShell::kPageUri)};
    std::string args;
    args.reserve(data_member.size() + 64);
    std::vector<std::function<void()>> commits = {
        [&] {
          args.assign("{\"expected\":").append(orvane::to_json_text(revision)).append(data_member);
          orvane::shell::Answer answer = program.shell->call_as(page, "commit_state", args);
          if (!answer.ok) {
            std::fprintf(stderr, "commit_state: %s\n", answer.error.c_str());
            std::abort();
          }
          revision = answer.value["revision"];
        },
        [&] { bare.commit(text); },
    };
    std::vector<std::function<void()>> reads = {
        [&] {
          if (!program.shell->call("read_state").ok) std::abort();
        },
        [&] { (void)bare.read(); },
    };
    if (largest) {
      commits.push_back([&] { bare.parse_and_commit(text); });
      reads.push_back([&] { (void)bare.read_and_parse(); });
    }
    const std::vector<double> commit_us = medians_us(runs, commits);
    const std::vector<double> read_us = medians_us(runs, reads);
    print_row("commit_state", text.size(), "", commit_us[0], commit_us[1]);
    print_row("read_state", text.size(), "", read_us[0], read_us[1]);
    if (largest) {
      print_row("commit_state", text.size(), " vs SQLite+parse", commit_us[0], commit_us[2]);
      print_row("read_state", text.size(), " vs SQLite+parse", read_us[0], read_us[2]);
    }
  }
  std::filesystem::remove_all(root);
  return 0;
}
