// After a lock, a core dump of the program holds neither the passphrase, nor
// the text of a record, nor the key. A child process runs the program's
// command road without a display (the gate, the dispatcher, the private
// log's worker, the real records.sqlite); the parent dumps it with gdb's
// gcore and searches the dump for the passphrase's bytes, a note's text and
// the key it derives itself from the row's salt, in memory and in every
// thread's saved registers (a long copy leaves a text's ends in the vector
// registers, which the live process's memory does not show). The child holds the
// passphrase and the note only while it sends them, in wiping memory, and
// wipes every answer that carries the note, so any copy found is the
// program's.

#include <elf.h>
#include <fcntl.h>
#include <sodium.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/procfs.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_context.h"
#include "app/app_handlers.h"
#include "config/app_config.h"
#include "logging/log_key.h"
#include "logging/vault_header.h"
#include "shell/headless/headless_shell.h"
#include "support/json.h"
#include "support/json_value.h"
#include "support/secret_memory.h"
#include "support/sqlite.h"

namespace orvane::app {
namespace {

constexpr std::size_t kCanaryBytes = 40;
constexpr std::size_t kMarkerBytes = 40;  // a note's text

// What the child tells the parent, one byte each.
constexpr char kUnlocked = 'U';  // enrolled and a note saved: the log is open
constexpr char kLocked = 'L';    // locked, unlocked, the note saved again, locked, one refused
constexpr char kFailed = 'E';    // followed by why, then the pipe closes
// What the parent sends: a go-on byte, or the canary or the note's text when
// the child needs it.
constexpr char kGoOn = 'G';

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool read_all(int fd, char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t got = ::read(fd, data, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

void append(SecretChars& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// ---------------------------------------------------------------- the child

// The program as the desktop shell would run it, minus the display.
class ChildProgram {
 public:
  explicit ChildProgram(int from_parent, int to_parent)
      : from_parent_(from_parent), to_parent_(to_parent),
        config_(config::build_app_config(config::AssetTable{})) {
    config_.default_icon = config::Icon{};
    context_.config = &config_;
  }

  int run() {
    shell_ = std::make_unique<shell::HeadlessShell>(config_, app_handlers(context_));
    if (auto prepared = shell_->prepare(); !prepared) return failed("set-up: " + prepared.error());

    auto enrolled = secret_request([](SecretChars& r, std::string_view revision, std::string_view canary) {
      append(r, R"({"op":"enroll","expected":")");
      append(r, revision);
      append(r, R"(","secret":")");
      append(r, canary);
      append(r, R"(","consent":true})");
    });
    if (!enrolled || !save_note(*enrolled)) return failed("enrol and save: " + last_error_);
    if (!tell(kUnlocked) || !wait_for_go_on()) return 1;

    auto locked = plain_request({{"op", "lock"}});
    if (!locked) return failed("lock: " + last_error_);
    auto unlocked = secret_request([](SecretChars& r, std::string_view revision, std::string_view canary) {
      append(r, R"({"op":"unlock","expected":")");
      append(r, revision);
      append(r, R"(","secret":")");
      append(r, canary);
      append(r, R"("})");
    });
    if (!unlocked || !save_note(*unlocked)) return failed("unlock and save: " + last_error_);
    if (!plain_request({{"op", "lock"}})) return failed("second lock: " + last_error_);
    // A refused request leaves no copy either: the reader stops at the
    // repeated member with the first one already read.
    auto refused = secret_request([](SecretChars& r, std::string_view revision, std::string_view canary) {
      append(r, R"({"op":"unlock","expected":")");
      append(r, revision);
      append(r, R"(","secret":")");
      append(r, canary);
      append(r, R"(","secret":""})");
    });
    if (refused || last_error_ != "invalid-data") return failed("a malformed unlock was not refused");
    if (!tell(kLocked)) return 1;
    wait_for_go_on();  // the parent ends this process when it has dumped it
    return 0;
  }

 private:
  using Build = std::function<void(SecretChars&, std::string_view revision, std::string_view canary)>;

  std::optional<Json> answer_of(shell::Answer answer) {
    if (!answer.ok) {
      last_error_ = answer.error;
      return std::nullopt;
    }
    return std::move(answer.value);
  }

  std::optional<Json> plain_request(const Json& request) {
    return answer_of(shell_->call("logging_request", Json{{"request", to_json_text(request)}}));
  }

  std::optional<std::string> revision() {
    auto status = plain_request({{"op", "status"}});
    if (!status) return std::nullopt;
    return (*status)["revision"].get<std::string>();
  }

  // A request carrying the canary, built and sent from wiping memory only:
  // the canary comes from the parent over the pipe, straight into a wiping
  // buffer, and the argument text is escaped into another.
  std::optional<Json> secret_request(const Build& build) {
    auto current = revision();
    if (!current) return std::nullopt;
    SecretChars canary(kCanaryBytes);
    if (!read_all(from_parent_, canary.data(), canary.size())) {
      last_error_ = "no canary from the parent";
      return std::nullopt;
    }
    SecretChars request;
    request.reserve(256);
    build(request, *current, as_text(canary));
    return send_secret(request);
  }

  std::optional<Json> send_secret(const SecretChars& request) {
    SecretChars args;
    args.reserve(2 * request.size() + 32);
    append(args, R"({"request":")");
    for (const char c : request) {
      if (c == '"' || c == '\\') args.push_back('\\');
      args.push_back(c);
    }
    append(args, R"("})");
    const shell::Caller caller{"main", std::string(shell::HeadlessShell::kPageUri)};
    return answer_of(shell_->call_as(caller, "logging_request", as_text(args)));
  }

  // Saves a log of one note whose text the parent sends, into the log that
  // `open` (an unlocked reply) opened. Both answers are wiped: they carry
  // the log, as the page's copies would.
  bool save_note(Json& open) {
    SecretChars marker(kMarkerBytes);
    if (!read_all(from_parent_, marker.data(), marker.size())) {
      last_error_ = "no note text from the parent";
      return false;
    }
    const auto recorded = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch()).count() - 60'000;
    SecretChars request;
    request.reserve(512);
    append(request, R"({"op":"save","expected":")");
    append(request, open["revision"].get_ref<const std::string&>());
    append(request, R"(","lease":")");
    append(request, open["lease"].get_ref<const std::string&>());
    append(request, R"(","records":{"schemaVersion":3,"dailyLogs":[],"dailySessions":[],)"
                    R"("fastingSessions":[],"entries":[{"schemaVersion":2,)"
                    R"("id":"5b0e8a3c-1f2d-4c6e-9a7b-3d2e1f0a9b8c","mode":"daily-window",)"
                    R"("session":null,"recordedAtMs":)");
    append(request, std::to_string(recorded));
    append(request, R"(,"timeZone":"UTC","kind":"note","text":")");
    append(request, as_text(marker));
    append(request, R"("}]}})");
    wipe_json_strings(open);
    auto saved = send_secret(request);
    if (!saved) return false;
    wipe_json_strings(*saved);
    return true;
  }

  bool tell(char what) { return write_all(to_parent_, &what, 1); }
  bool wait_for_go_on() {
    char byte = 0;
    return read_all(from_parent_, &byte, 1) && byte == kGoOn;
  }
  int failed(const std::string& why) {
    tell(kFailed);
    write_all(to_parent_, why.data(), why.size());
    return 1;
  }

  int from_parent_, to_parent_;
  config::AppConfig config_;
  AppContext context_;
  std::unique_ptr<shell::HeadlessShell> shell_;
  std::string last_error_;
};

// --------------------------------------------------------------- the parent

// A core file mapped for searching.
class CoreFile {
 public:
  explicit CoreFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
      size_ = static_cast<std::size_t>(info.st_size);
      void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
      if (mapped != MAP_FAILED) data_ = static_cast<const char*>(mapped);
    }
    ::close(fd);
  }
  ~CoreFile() {
    if (data_ != nullptr) ::munmap(const_cast<char*>(data_), size_);
  }
  CoreFile(const CoreFile&) = delete;
  CoreFile& operator=(const CoreFile&) = delete;

  bool ok() const { return data_ != nullptr; }

  // The offsets of every copy of `needle`.
  std::vector<std::size_t> find_all(std::string_view needle) const {
    std::vector<std::size_t> found;
    std::string_view rest(data_, size_);
    std::size_t base = 0;
    for (;;) {
      const void* hit = ::memmem(rest.data(), rest.size(), needle.data(), needle.size());
      if (hit == nullptr) return found;
      const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - rest.data());
      found.push_back(base + at);
      base += at + 1;
      rest.remove_prefix(at + 1);
    }
  }

  // Where a byte of the dump comes from: an address of the process's
  // memory, or a note (a thread's registers), which a search of the live
  // process's memory cannot see.
  std::string origin(std::size_t at) const {
    const auto* header = header_at<Elf64_Ehdr>(0);
    if (header == nullptr || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0) return "not an ELF file";
    for (std::size_t i = 0; i < header->e_phnum; ++i) {
      const auto* segment = header_at<Elf64_Phdr>(header->e_phoff + i * header->e_phentsize);
      if (segment == nullptr) break;
      if (at < segment->p_offset || at - segment->p_offset >= segment->p_filesz) continue;
      char text[96];
      if (segment->p_type == PT_LOAD) {
        std::snprintf(text, sizeof text, "address %#lx", static_cast<unsigned long>(segment->p_vaddr + at - segment->p_offset));
        return text;
      }
      if (segment->p_type == PT_NOTE) return note_origin(segment->p_offset, segment->p_filesz, at);
    }
    return "outside every segment";
  }

  // The printable bytes around a hit, to tell which copy it is.
  std::string around(std::size_t at, std::size_t length) const {
    const std::size_t from = at >= 96 ? at - 96 : 0;
    const std::size_t to = std::min(size_, at + length + 96);
    std::string text;
    for (std::size_t i = from; i < to; ++i) {
      const auto byte = static_cast<unsigned char>(data_[i]);
      text += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.';
    }
    return text;
  }

 private:
  template <class T>
  const T* header_at(std::size_t offset) const {
    if (offset > size_ || size_ - offset < sizeof(T)) return nullptr;
    return reinterpret_cast<const T*>(data_ + offset);
  }

  // The note holding `at`, named by its type and the thread it describes
  // (the thread of the last process status note before it).
  std::string note_origin(std::size_t from, std::size_t length, std::size_t at) const {
    const auto padded = [](std::size_t n) { return (n + 3) & ~std::size_t{3}; };
    long thread = -1;
    for (std::size_t offset = from; offset + sizeof(Elf64_Nhdr) <= from + length;) {
      const auto* note = header_at<Elf64_Nhdr>(offset);
      const std::size_t description = offset + sizeof(Elf64_Nhdr) + padded(note->n_namesz);
      const std::size_t end = description + padded(note->n_descsz);
      if (note->n_type == NT_PRSTATUS) {
        if (const auto* status = header_at<elf_prstatus>(description)) thread = status->pr_pid;
      }
      if (at < end) {
        char text[96];
        std::snprintf(text, sizeof text, "note of type %#x, byte %zu, thread %ld", note->n_type,
                      at >= description ? at - description : 0, thread);
        return text;
      }
      offset = end;
    }
    return "a note";
  }

  const char* data_ = nullptr;
  std::size_t size_ = 0;
};

// Every region of a running process, read through /proc/PID/mem
// as a core dump would see it, with where each byte came from.
class ProcessMemory {
 public:
  explicit ProcessMemory(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    const int mem = ::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    if (!maps || mem < 0) return;
    std::string line;
    while (std::getline(maps, line)) {
      unsigned long from = 0, to = 0;
      char perms[5] = {};
      int name_at = 0;
      if (std::sscanf(line.c_str(), "%lx-%lx %4s %*s %*s %*s %n", &from, &to, perms, &name_at) < 3) continue;
      // Regions the process may not read are dumped too (a reserved part
      // of a thread's heap, say): /proc/PID/mem reads them as gcore does.
      const std::string name = line.substr(static_cast<std::size_t>(name_at)) + (perms[0] == 'r' ? "" : " " + std::string(perms));
      if (name == "[vvar]" || name == "[vsyscall]") continue;  // not the process's own memory
      // A read may stop short of the region's end, or fail at a page that
      // cannot be read: the rest is read on, page by page past a failure.
      std::string bytes(to - from, '\0');
      std::size_t have = 0;
      bool any = false;
      while (have < bytes.size()) {
        const ssize_t got = ::pread(mem, bytes.data() + have, bytes.size() - have, static_cast<off_t>(from + have));
        if (got > 0) {
          have += static_cast<std::size_t>(got);
          any = true;
        } else {
          have += std::min<std::size_t>(4096, bytes.size() - have);
        }
      }
      if (!any) continue;
      regions_.push_back(Region{from, name, std::move(bytes)});
    }
    ::close(mem);
  }

  bool ok() const { return !regions_.empty(); }

  // "address (region)" and the printable bytes around every copy of `needle`.
  std::vector<std::string> find_all(std::string_view needle) const {
    std::vector<std::string> found;
    for (const Region& region : regions_) {
      std::string_view rest(region.bytes);
      std::size_t base = 0;
      while (const void* hit = ::memmem(rest.data(), rest.size(), needle.data(), needle.size())) {
        const auto at = base + static_cast<std::size_t>(static_cast<const char*>(hit) - rest.data());
        char address[32];
        std::snprintf(address, sizeof address, "%#lx", region.start + at);
        const std::size_t from = at >= 96 ? at - 96 : 0;
        std::string text = std::string(address) + " (" + (region.name.empty() ? "anonymous" : region.name) + "): ";
        for (std::size_t i = from; i < std::min(region.bytes.size(), at + needle.size() + 96); ++i) {
          const auto byte = static_cast<unsigned char>(region.bytes[i]);
          text += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.';
        }
        found.push_back(std::move(text));
        rest = std::string_view(region.bytes).substr(at + 1);
        base = at + 1;
      }
    }
    return found;
  }

 private:
  struct Region {
    unsigned long start;
    std::string name;
    std::string bytes;
  };
  std::vector<Region> regions_;
};

std::string copies_of(const ProcessMemory& memory, std::string_view passphrase) {
  constexpr std::size_t kWindow = 16, kStride = 4;
  std::ostringstream out;
  for (std::size_t from = 0; from + kWindow <= passphrase.size(); from += kStride) {
    for (const std::string& hit : memory.find_all(passphrase.substr(from, kWindow))) {
      out << "\n  bytes " << from << "+ at " << hit;
    }
  }
  return out.str();
}

// Every copy of a secret, whole or in part: a buffer that grew left
// its first bytes behind, and a freed block's first 16 bytes are the
// allocator's. Windows of 16 bytes every 4 find any run of 19 or more.
std::string copies_of(const CoreFile& core, std::string_view passphrase) {
  constexpr std::size_t kWindow = 16, kStride = 4;
  std::ostringstream out;
  for (std::size_t from = 0; from + kWindow <= passphrase.size(); from += kStride) {
    for (std::size_t at : core.find_all(passphrase.substr(from, kWindow))) {
      out << "\n  bytes " << from << "+ at " << at << " (" << core.origin(at) << "): " << core.around(at, kWindow);
    }
  }
  return out.str();
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool gcore_installed() {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/bin:/bin";
  while (!dirs.empty()) {
    const auto colon = dirs.find(':');
    const std::string dir(dirs.substr(0, colon));
    if (!dir.empty() && ::access((dir + "/gcore").c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  return false;
}

// The ptrace scope that refuses every attach, whoever asks.
bool attaching_disabled() {
  std::ifstream scope("/proc/sys/kernel/yama/ptrace_scope");
  int value = 0;
  return scope >> value && value >= 3;
}

class CoreDumpTest : public ::testing::Test {
 protected:
  CoreDumpTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-core-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
  }
  ~CoreDumpTest() override {
    stop_child();
    std::filesystem::remove_all(root_);
  }

  void start_child() {
    int down[2], up[2];
    ASSERT_EQ(::pipe2(down, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(up, O_CLOEXEC), 0);
    const pid_t parent = ::getpid();
    child_ = ::fork();
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      ::close(down[1]);
      ::close(up[0]);
      // Under Yama's "restricted" scope only a named tracer may attach:
      // the test process, whose child gcore is. Without Yama this fails
      // harmlessly.
      ::prctl(PR_SET_PTRACER, parent, 0, 0, 0);
      ::setenv("XDG_DATA_HOME", root_.c_str(), 1);
      int code = 1;
      {
        ChildProgram program(down[0], up[1]);
        code = program.run();
      }
      ::_exit(code);
    }
    ::close(down[0]);
    ::close(up[1]);
    to_child_ = down[1];
    from_child_ = up[0];
  }

  void stop_child() {
    if (to_child_ >= 0) ::close(to_child_);
    if (from_child_ >= 0) ::close(from_child_);
    to_child_ = from_child_ = -1;
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
      child_ = -1;
    }
  }

  // The next step the child reports; its failure text if it failed.
  char next_step(std::string& why) {
    char step = 0;
    if (!read_all(from_child_, &step, 1)) return 0;
    if (step == kFailed) {
      char buffer[512];
      ssize_t got = 0;
      while ((got = ::read(from_child_, buffer, sizeof buffer)) > 0) why.append(buffer, static_cast<std::size_t>(got));
    }
    return step;
  }

  void send_canary() { ASSERT_TRUE(write_all(to_child_, canary_.data(), canary_.size())); }
  void send_marker() { ASSERT_TRUE(write_all(to_child_, marker_.data(), marker_.size())); }
  void go_on() { ASSERT_TRUE(write_all(to_child_, &kGoOn, 1)); }

  // Dumps the child; the dump's path, or the reason it could not be taken.
  enum class Dumped { Yes, NotPermitted, Failed };
  Dumped dump(const std::string& name, std::string& path, std::string& log) {
    const std::string prefix = (root_ / name).string();
    const std::string log_path = prefix + ".log";
    const std::string command = "gcore -o '" + prefix + "' " + std::to_string(child_) + " >'" + log_path + "' 2>&1";
    const int status = std::system(command.c_str());
    log = read_file(log_path);
    path = prefix + "." + std::to_string(child_);
    if (status == 0 && std::filesystem::exists(path)) return Dumped::Yes;
    const bool refused = log.find("Operation not permitted") != std::string::npos ||
                         log.find("ptrace:") != std::string::npos;
    return refused ? Dumped::NotPermitted : Dumped::Failed;
  }

  std::filesystem::path root_;
  pid_t child_ = -1;
  int to_child_ = -1, from_child_ = -1;
  std::string canary_, marker_;
};

std::string random_text(std::size_t bytes) {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string text;
  for (std::size_t i = 0; i < bytes; ++i) {
    text += kAlphabet[randombytes_uniform(static_cast<std::uint32_t>(kAlphabet.size()))];
  }
  return text;
}

TEST_F(CoreDumpTest, AfterALockNeitherThePassphraseNorARecordNorTheKeyIsInACoreDump) {
  ASSERT_TRUE(gcore_installed()) << "gdb's gcore is not installed; scripts/setup.sh installs it for the tests";
  if (attaching_disabled()) GTEST_SKIP() << "kernel.yama.ptrace_scope is 3: no process can be dumped here";
  ASSERT_TRUE(crypto_ready());
  start_child();
  ASSERT_GT(child_, 0);
  // Made after the fork: the child must not inherit a copy.
  canary_ = random_text(kCanaryBytes);
  marker_ = random_text(kMarkerBytes);
  std::string why;
  send_canary();
  send_marker();
  ASSERT_EQ(next_step(why), kUnlocked) << why;
  std::string unlocked_path, log;
  switch (dump("unlocked", unlocked_path, log)) {
    case Dumped::Yes:
      break;
    case Dumped::NotPermitted:
      GTEST_SKIP() << "this process may not attach to its child (ptrace), so no dump can be taken:\n" << log;
    case Dumped::Failed:
      FAIL() << "gcore failed:\n" << log;
  }
  go_on();
  send_canary();  // the unlock
  send_marker();  // the save after it
  send_canary();  // the refused unlock
  ASSERT_EQ(next_step(why), kLocked) << why;
  std::string locked_path;
  ASSERT_EQ(dump("locked", locked_path, log), Dumped::Yes) << log;
  {
    // The same search over the live process, which names the region of a copy.
    const ProcessMemory memory(child_);
    ASSERT_TRUE(memory.ok());
    EXPECT_EQ(copies_of(memory, canary_), "") << "the passphrase after the lock, in the live process";
    EXPECT_EQ(copies_of(memory, marker_), "") << "the note's text after the lock, in the live process";
  }
  stop_child();

  // The key as the program derives it, from the row's salt.
  auto db = sqlite::Database::open((root_ / "app.orvane.desktop/logging/records.sqlite").string());
  ASSERT_TRUE(db.ok());
  auto header = logging::read_vault_header(*db);
  ASSERT_TRUE(header.ok()) << logging::logging_error_text(header.error());
  ASSERT_TRUE(header->payload.has_value());
  ASSERT_EQ(header->payload->salt.size(), logging::kLogSaltBytes);
  auto key = logging::derive_log_key(
      canary_, std::span<const std::uint8_t, logging::kLogSaltBytes>(header->payload->salt.data(), logging::kLogSaltBytes));
  ASSERT_TRUE(key.ok()) << logging::logging_error_text(key.error());
  const std::string_view key_bytes(reinterpret_cast<const char*>(key->data()), key->size());

  const CoreFile unlocked(unlocked_path), locked(locked_path);
  ASSERT_TRUE(unlocked.ok());
  ASSERT_TRUE(locked.ok());
  // The search is sound: while the log is open its key is in memory.
  EXPECT_FALSE(unlocked.find_all(key_bytes).empty()) << "the open log's key was not found in the dump";
  EXPECT_EQ(copies_of(unlocked, canary_), "") << "the passphrase while the log is open";
  EXPECT_EQ(copies_of(locked, canary_), "") << "the passphrase after the lock";
  EXPECT_EQ(copies_of(locked, marker_), "") << "the note's text after the lock";
  EXPECT_TRUE(locked.find_all(key_bytes).empty()) << "the key after the lock";
}

}  // namespace
}  // namespace orvane::app
