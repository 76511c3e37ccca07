// The private log's "unlock" and "save" of a full 90-day log through the
// page's road (permission gate, request text, generation, worker, the
// service, the real records.sqlite, the reply text the page receives)
// against bare libsodium and SQLite doing the same work with the same
// parameters and pragmas on the same disk, measured alternately in one run:
//
//   unlock  in one BEGIN IMMEDIATE transaction: read the row, Argon2id
//           (64 MiB, 3 passes), XChaCha20-Poly1305 open of the stored
//           ciphertext, seal again, one UPDATE
//   save    seal the same canonical text, one UPDATE in BEGIN IMMEDIATE
//
// Then the program's own steps of both, each alone on the same log, to
// show where the time goes, and what filling freed memory process-wide
// would cost both. Prints medians and ratios; asserts nothing.

#include <malloc.h>
#include <sodium.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_context.h"
#include "app/app_handlers.h"
#include "config/app_config.h"
#include "full_log.h"
#include "logging/known_row.h"
#include "logging/log_document.h"
#include "logging/log_key.h"
#include "logging/log_pruning.h"
#include "logging/log_payload.h"
#include "logging/logging_reply.h"
#include "logging/request_wire.h"
#include "logging/vault_header.h"
#include "logging/vault_payload.h"
#include "shell/headless/headless_shell.h"
#include "support/clocks.h"
#include "support/heap_reuse.h"
#include "support/json_canonical.h"
#include "support/secret_memory.h"
#include "support/sqlite.h"

namespace {

using orvane::Json;
using Clock = std::chrono::steady_clock;

constexpr char kPassphrase[] = "correct horse battery staple";
constexpr int kUnlockRuns = 11;
constexpr int kSaveRuns = 21;
constexpr int kStepRuns = 9;
constexpr int kProfileRuns = 10;

// A benchmark of a failing call would measure nothing.
void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "log_request_bench: %s failed\n", what);
    std::exit(1);
  }
}

double elapsed_ms(const std::function<void()>& body) {
  const auto started = Clock::now();
  body();
  return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

double median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// `prepare` runs before each timed `body`, outside the timing.
double median_ms(int runs, const std::function<void()>& body, const std::function<void()>& prepare = [] {}) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    prepare();
    times.push_back(elapsed_ms(body));
  }
  return median(std::move(times));
}

// The program as the page reaches it: its own handlers behind the headless
// shell, data under the temporary XDG_DATA_HOME.
struct Program {
  orvane::config::AppConfig config = orvane::config::build_app_config(orvane::config::AssetTable{});
  orvane::app::AppContext context;
  std::unique_ptr<orvane::shell::HeadlessShell> shell;

  Program() {
    must(orvane::keep_freed_heap_for_reuse(), "the heap's settings");  // as the program sets them at start
    config.default_icon = orvane::config::Icon{};
    context.config = &config;
    shell = std::make_unique<orvane::shell::HeadlessShell>(config, orvane::app::app_handlers(context));
    must(shell->prepare().ok(), "set-up");
  }

  // One request from its argument text, ready as the page posts it, to the
  // reply text the desktop bridge hands back to the page: the request
  // writes it on its worker, and the bridge copies it into the page's
  // string once.
  void request(const std::string& args_json, std::string& reply_text) {
    std::optional<orvane::shell::Answer> answer;
    shell->send_as(orvane::shell::Caller{"main", std::string(orvane::shell::HeadlessShell::kPageUri)},
                   "logging_request", args_json, [&](orvane::shell::Answer a) { answer = std::move(a); },
                   orvane::shell::HeadlessShell::AnswerText::as_sent);
    shell->pump_until([&] { return answer.has_value(); });
    if (!answer->ok) {
      std::fprintf(stderr, "log_request_bench: logging_request answered %s\n", answer->error.c_str());
      std::exit(1);
    }
    must(answer->text.has_value(), "the reply text");
    reply_text.assign(answer->text->data(), answer->text->size() - 1);
  }
  // The same, and the reply as the page parses it, outside any timing.
  Json request(const std::string& args_json) {
    std::string text;
    request(args_json, text);
    return read_reply(text);
  }
  static Json read_reply(const std::string& text) {
    auto reply = orvane::parse_json_strict(text);
    must(reply.ok(), "the reply's JSON");
    return std::move(*reply);
  }
};

std::string args_of(const Json& request) {
  return orvane::to_json_text(Json{{"request", orvane::to_json_text(request)}});
}

// The same row, table and connection settings as records.sqlite, worked
// with libsodium and SQLite calls only.
struct Bare {
  orvane::sqlite::Database db;
  orvane::sqlite::Statement select;
  orvane::sqlite::Statement update;
  unsigned char salt[crypto_pwhash_SALTBYTES] = {1, 2, 3, 4};
  unsigned char key[crypto_aead_xchacha20poly1305_ietf_KEYBYTES] = {};
  unsigned char nonce[crypto_aead_xchacha20poly1305_ietf_NPUBBYTES] = {};
  std::vector<unsigned char> ciphertext;
  std::vector<unsigned char> plaintext;
  std::string revision;
  std::string epoch = "00000000-0000-4000-8000-000000000000";
  unsigned count = 0;

  Bare(const std::string& path, const std::string& text) {
    auto opened = orvane::sqlite::Database::open(path);
    must(opened && opened->set_busy_timeout(3000) && opened->apply_connection_settings(), "bare open");
    db = std::move(*opened);
    must(db.exec("CREATE TABLE record_vault(id INTEGER PRIMARY KEY CHECK(id=1), format INTEGER NOT NULL, "
                 "revision TEXT NOT NULL, epoch TEXT NOT NULL, salt BLOB, nonce BLOB, ciphertext BLOB); "
                 "INSERT INTO record_vault(id,format,revision,epoch) VALUES(1,1,'r','e')")
             .ok(),
         "bare table");
    auto selecting = db.prepare("SELECT nonce, ciphertext FROM record_vault WHERE id=1");
    auto updating =
        db.prepare("UPDATE record_vault SET revision=?1, epoch=?2, salt=?3, nonce=?4, ciphertext=?5 WHERE id=1");
    must(selecting.ok() && updating.ok(), "bare prepare");
    select = std::move(*selecting);
    update = std::move(*updating);
    derive();
    seal_text(text);
    write();
  }

  void derive() {
    must(crypto_pwhash(key, sizeof key, kPassphrase, sizeof kPassphrase - 1, salt, orvane::logging::kArgonPasses,
                       orvane::logging::kArgonMemoryBytes, crypto_pwhash_ALG_ARGON2ID13) == 0,
         "bare derive");
  }
  // The revision and the salt are the associated data, as in the row.
  std::string associated() const { return revision + std::string(reinterpret_cast<const char*>(salt), sizeof salt); }
  void seal(const unsigned char* bytes, std::size_t size) {
    char next[40];
    std::snprintf(next, sizeof next, "%08x-0000-4000-8000-000000000000", ++count);
    revision = next;
    randombytes_buf(nonce, sizeof nonce);
    ciphertext.resize(size + crypto_aead_xchacha20poly1305_ietf_ABYTES);
    const std::string ad = associated();
    unsigned long long length = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(ciphertext.data(), &length, bytes, size,
                                               reinterpret_cast<const unsigned char*>(ad.data()), ad.size(),
                                               nullptr, nonce, key);
  }
  void seal_text(const std::string& text) { seal(reinterpret_cast<const unsigned char*>(text.data()), text.size()); }
  void open() {
    plaintext.resize(ciphertext.size() - crypto_aead_xchacha20poly1305_ietf_ABYTES);
    const std::string ad = associated();
    unsigned long long length = 0;
    must(crypto_aead_xchacha20poly1305_ietf_decrypt(plaintext.data(), &length, nullptr, ciphertext.data(),
                                                    ciphertext.size(),
                                                    reinterpret_cast<const unsigned char*>(ad.data()), ad.size(),
                                                    nonce, key) == 0,
         "bare decrypt");
  }

  void begin() { must(db.exec("BEGIN IMMEDIATE").ok(), "bare begin"); }
  void commit() { must(db.exec("COMMIT").ok(), "bare commit"); }
  // The stored nonce and ciphertext, as the row holds them.
  void read_row() {
    must(select.step() == orvane::sqlite::Step::Row, "bare select");
    const auto stored_nonce = select.column_blob(0);
    const auto stored = select.column_blob(1);
    must(stored_nonce.size() == sizeof nonce, "bare nonce");
    std::copy(stored_nonce.begin(), stored_nonce.end(), nonce);
    ciphertext.assign(stored.begin(), stored.end());
    select.reset();
  }
  void update_row() {
    must(update.bind_text(1, revision) && update.bind_text(2, epoch) &&
             update.bind_blob(3, std::span<const std::uint8_t>(salt, sizeof salt)) &&
             update.bind_blob(4, std::span<const std::uint8_t>(nonce, sizeof nonce)) &&
             update.bind_blob(5, ciphertext) && update.step() == orvane::sqlite::Step::Done,
         "bare update");
    update.reset();
  }
  void write() {
    begin();
    update_row();
    commit();
  }

  void unlock() {
    begin();
    read_row();
    derive();
    open();
    seal(plaintext.data(), plaintext.size());
    update_row();
    commit();
  }
  void save(const std::string& text) {
    seal_text(text);
    write();
  }
};

// The ratio of the medians, and beside it the median of each turn's own
// ratio: a slow spell of the machine that falls on both sides of a turn
// cancels out of the second.
void report(const char* what, const std::vector<double>& ours, const std::vector<double>& bare) {
  const double a = median(ours), b = median(bare);
  std::vector<double> turns;
  for (std::size_t i = 0; i < ours.size() && i < bare.size(); ++i) turns.push_back(ours[i] / bare[i]);
  std::printf("%-36s ours %8.1f ms  bare %8.1f ms  ratio %.2f  (turn by turn %.2f)\n", what, a, b, a / b,
              median(std::move(turns)));
}

// The page's side of the road: the last reply holds the revision and lease.
struct Page {
  Program program;
  Json reply;
  std::string reply_text;

  // Enrols and stores `document`: the vault is unlocked afterwards.
  explicit Page(const Json& document) {
    reply = program.request(args_of({{"op", "status"}}));
    reply = program.request(args_of({{"op", "enroll"}, {"expected", reply["revision"]}, {"secret", kPassphrase},
                                     {"consent", true}}));
    save(document);
  }
  std::string save_args(const Json& document) const {
    return args_of({{"op", "save"}, {"expected", reply["revision"]}, {"lease", reply["lease"]}, {"records", document}});
  }
  // One timed unlock of the locked vault.
  double unlock() {
    reply = program.request(args_of({{"op", "lock"}}));
    const std::string args = args_of({{"op", "unlock"}, {"expected", reply["revision"]}, {"secret", kPassphrase}});
    return timed(args);
  }
  double save(const Json& document) { return timed(save_args(document)); }
  // The page's last reply is dropped before the request, as the page's
  // collector drops it, and read after it.
  double timed(const std::string& args) {
    reply = Json();
    const double ms = elapsed_ms([&] { program.request(args, reply_text); });
    reply = Program::read_reply(reply_text);
    return ms;
  }
};

// What glibc's M_PERTURB (every block filled when it is freed, and when it
// is handed out) would cost the program's unlock and save, against the same
// requests without it, taking turns. It would not reach every freed secret:
// blocks freed into the thread's cache (up to 1 KiB, a few of each size)
// are not filled.
void report_freed_memory_filled(Page& page, const Json& document) {
  constexpr int kFilledByte = 0xA5;
  std::vector<double> filled, plain;
  for (int i = 0; i < kUnlockRuns; ++i) {
    mallopt(M_PERTURB, kFilledByte);
    filled.push_back(page.unlock());
    mallopt(M_PERTURB, 0);
    plain.push_back(page.unlock());
  }
  report("unlock, freed memory filled/not", filled, plain);
  filled.clear();
  plain.clear();
  for (int i = 0; i < kSaveRuns; ++i) {
    mallopt(M_PERTURB, kFilledByte);
    filled.push_back(page.save(document));
    mallopt(M_PERTURB, 0);
    plain.push_back(page.save(document));
  }
  report("save, freed memory filled/not", filled, plain);
}

void step(const char* what, double ms, double whole) {
  std::printf("  %-46s %8.1f ms  %5.1f%%\n", what, ms, 100.0 * ms / whole);
}

struct Step {
  std::string_view name;
  std::function<void()> body;
  std::function<void()> prepare = [] {};
  double ms = 0;
};

// Every round runs each step once: a parse costs very different amounts
// depending on what the allocator holds free, and taking turns leaves all
// the steps with alike heaps.
void time_in_turns(std::vector<Step>& steps, int rounds) {
  std::vector<std::vector<double>> times(steps.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      steps[i].prepare();
      times[i].push_back(elapsed_ms(steps[i].body));
    }
  }
  for (std::size_t i = 0; i < steps.size(); ++i) steps[i].ms = median(std::move(times[i]));
}

// The program's own steps of both requests, each alone on the same log.
void report_steps(const Json& document, const std::string& text, Bare& bare, double unlock_ms, double save_ms) {
  using namespace orvane::logging;
  const std::uint64_t now = orvane::now_ms();
  const LogSalt salt{1, 2, 3, 4};
  const std::string revision = "11111111-2222-4333-8444-555555555555";
  auto key = derive_log_key(kPassphrase, salt);
  must(key.ok(), "derive");
  auto sealed = seal_log_document(document, revision, salt, *key);
  must(sealed.ok(), "seal");
  const VaultHeader header{revision, revision, *sealed};
  const auto known = remember_row(revision, *sealed, document, now);
  must(known.has_value(), "remember");
  const Json request{{"op", "save"}, {"expected", revision}, {"lease", revision}, {"records", document}};
  const std::string save_text = orvane::to_json_text(request);
  const std::string save_args = args_of(request);
  Json copy;
  const LoggingReply reply{"unlocked", revision, std::nullopt, orvane::secret_chars(text), revision, {}, {}};

  const orvane::SecretChars plaintext(text.begin(), text.end());
  // A fresh ciphertext before each write: SQLite skips pages that an UPDATE
  // leaves byte for byte as they were.
  std::vector<Step> steps{
      {"open", [&] { must(open_vault_payload(header, *key, now).ok(), "open"); }},
      {"key check", [&] { must(known_to_read(*known, header, now), "key check"); }},
      {"read", [&] { must(read_opened_document(plaintext, std::nullopt, now).ok(), "read"); }},
      {"parse", [&] { must(orvane::parse_json_strict(text).ok(), "parse"); }},
      {"validate", [&] { must(validate_log_document(document, now, 3), "validate"); }},
      {"prune", [&] { prune_log_document(copy, now); }, [&] { copy = document; }},
      {"seal", [&] { must(seal_log_document(document, revision, salt, *key).ok(), "seal"); }},
      {"encrypt", [&] { bare.seal_text(text); }},
      {"row write", [&] { bare.write(); }, [&] { bare.seal_text(text); }},
      {"row read", [&] { bare.read_row(); }},
      {"reply text", [&] { must(logging_reply_text(reply).has_value(), "reply text"); }},
      {"records freed",
       [&] {
         orvane::wipe_json_strings(copy);
         copy = Json();
       },
       [&] { copy = document; }},
      {"gate", [&] { must(orvane::parse_json_strict(save_args).ok(), "gate parse"); }},
      {"decode", [&] { must(decode_logging_request(save_text).ok(), "decode"); }},
  };
  time_in_turns(steps, kStepRuns);
  const auto ms = [&](std::string_view name) {
    return std::find_if(steps.begin(), steps.end(), [&](const Step& s) { return s.name == name; })->ms;
  };
  const double derive = median_ms(3, [&] { must(derive_log_key(kPassphrase, salt).ok(), "derive"); });

  std::printf("unlock, step by step (share of ours %.1f ms):\n", unlock_ms);
  step("key derivation (Argon2id)", derive, unlock_ms);
  step("open (decrypt, parse, validate, migrate)", ms("open"), unlock_ms);
  step("  of it: read (parse, migrate)", ms("read"), unlock_ms);
  step("  of that: parse alone", ms("parse"), unlock_ms);
  step("  of that: validate alone", ms("validate"), unlock_ms);
  step("row read (bare SELECT; ours reads it twice)", ms("row read"), unlock_ms);
  step("prune", ms("prune"), unlock_ms);
  step("seal (canonical text, encrypt)", ms("seal"), unlock_ms);
  step("  of it: encrypt (bare)", ms("encrypt"), unlock_ms);
  step("row write (bare UPDATE, BEGIN IMMEDIATE)", ms("row write"), unlock_ms);
  step("reply text (the sealed text in its frame)", ms("reply text"), unlock_ms);
  step("records zeroed and freed, after the answer", ms("records freed"), unlock_ms);
  std::printf("save, step by step (share of ours %.1f ms):\n", save_ms);
  step("gate: argument text parsed", ms("gate"), save_ms);
  step("request text decoded", ms("decode"), save_ms);
  step("validate", ms("validate"), save_ms);
  step("row read (bare SELECT)", ms("row read"), save_ms);
  step("prune", ms("prune"), save_ms);
  step("key check (the row as the session wrote it)", ms("key check"), save_ms);
  step("seal (canonical text, encrypt)", ms("seal"), save_ms);
  step("row write (bare UPDATE, BEGIN IMMEDIATE)", ms("row write"), save_ms);
  step("reply text (the sealed text in its frame)", ms("reply text"), save_ms);
  step("records zeroed and freed, after the answer", ms("records freed"), save_ms);
}

// With a profile ("unlock" or "save") only the program's requests run, for
// a profiler: no baseline and no steps.
void run(const std::string& profile, const std::filesystem::path& root) {
  const Json document = orvane::bench::full_log(orvane::now_ms());
  must(orvane::logging::validate_log_document(document, orvane::now_ms(), 3), "the benchmark's log");
  Page page(document);
  if (!profile.empty()) {
    std::vector<double> times;
    for (int i = 0; i < kProfileRuns; ++i) times.push_back(profile == "unlock" ? page.unlock() : page.save(document));
    std::printf("%s, ours only: %.1f ms\n", profile.c_str(), median(std::move(times)));
    return;
  }
  const std::string text = orvane::to_canonical_json_text(document);
  Bare bare((root / "bare.sqlite").string(), text);
  std::printf("full 90-day log: %zu records, %zu bytes of canonical JSON\n",
              document["entries"].size() + document["dailyLogs"].size(), text.size());

  // Ours and the baseline take turns, so a change in the machine's load
  // falls on both.
  std::vector<double> ours, base;
  for (int i = 0; i < kUnlockRuns; ++i) {
    ours.push_back(page.unlock());
    base.push_back(elapsed_ms([&] { bare.unlock(); }));
    must(page.reply["records"]["entries"].size() == document["entries"].size(), "unlock keeping every record");
  }
  report("unlock (derive, open, prune, write)", ours, base);
  const double unlock_ms = median(ours);
  ours.clear();
  base.clear();
  for (int i = 0; i < kSaveRuns; ++i) {
    ours.push_back(page.save(document));
    base.push_back(elapsed_ms([&] { bare.save(text); }));
  }
  report("save (seal, write)", ours, base);
  std::printf("request text of a save: %zu bytes; reply text: %zu bytes\n", page.save_args(document).size(),
              page.reply_text.size());
  report_steps(document, text, bare, unlock_ms, median(ours));
  report_freed_memory_filled(page, document);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string profile = argc == 3 && std::string_view(argv[1]) == "--profile" ? argv[2] : "";
  if (argc != 1 && profile != "unlock" && profile != "save") {
    std::fprintf(stderr, "usage: log_request_bench [--profile unlock|save]\n");
    return 2;
  }
  if (sodium_init() < 0) return 1;
  // A folder of this run's own: two runs at once must not share the files.
  std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bench-log-request-XXXXXX").string();
  must(::mkdtemp(pattern.data()) != nullptr, "the temporary folder");
  const std::filesystem::path root = pattern;
  ::setenv("XDG_DATA_HOME", root.c_str(), 1);
  run(profile, root);
  std::filesystem::remove_all(root);
  return 0;
}
