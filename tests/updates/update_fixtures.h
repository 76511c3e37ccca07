#pragma once
// What the update tests share: the keys, certificates and package made by
// make_fixtures.sh for this run, signatures made on demand with minisign,
// and the loopback HTTPS server with its route table and request log.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/base64.h"
#include "support/json.h"

extern char** environ;

namespace orvane::desktop_updates::testing {

// The name of the release's package in the fixtures.
inline const std::string kPackageName = "Orvane-2.0.1-linux-amd64.deb";

inline std::string fixture(const std::string& name) { return std::string(ORVANE_UPDATE_FIXTURES) + "/" + name; }

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string base64_of(std::string_view bytes) {
  return encode_base64({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// The configuration value of a key pair's public key: base64 of the file.
inline std::string public_key(const std::string& key = "release") { return base64_of(read_file(fixture(key + ".pub"))); }

inline std::string config_text(const std::string& key = "release") {
  return R"({"plugins":{"updater":{"pubkey":")" + public_key(key) + R"("}}})";
}

// Runs a program with arguments (no shell) and answers its exit status.
inline int run(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct SignOptions {
  std::string key = "release";
  std::optional<std::string> trusted_comment;  // none: minisign's default
  bool legacy = false;
};

// base64 of the signature file minisign makes for `file`, as a manifest
// carries it.
inline std::string sign(const std::string& file, const SignOptions& options = {}) {
  const std::string signature = file + ".minisig";
  std::vector<std::string> command{"minisign", "-S", "-s", fixture(options.key + ".key"), "-m", file, "-x", signature};
  if (options.trusted_comment) command.insert(command.end(), {"-t", *options.trusted_comment});
  if (options.legacy) command.push_back("-l");
  EXPECT_EQ(run(command), 0) << "minisign failed for " << file;
  return base64_of(read_file(signature));
}

inline std::string version_comment(const std::string& version) {
  return "version:" + version + " file:Orvane-" + version + "-linux-amd64.deb";
}

// A scratch folder of the test's own.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-update-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The loopback HTTPS server, on a free port for this test only.
class HttpsServer {
 public:
  explicit HttpsServer(const std::string& certificate = "server") {
    write_file(folder_ / "routes.json", "{}");
    write_file(folder_ / "requests.log", "");
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> arguments{"python3", ORVANE_UPDATE_SERVER, fixture(certificate + ".pem"),
                                       fixture(certificate + ".key"), folder_ / "routes.json",
                                       folder_ / "requests.log"};
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    FILE* stream = fdopen(out[0], "r");
    if (stream == nullptr || std::fscanf(stream, "%d", &port_) != 1) port_ = 0;
    if (stream != nullptr) std::fclose(stream);
    EXPECT_GT(port_, 0) << "the test server did not start";
  }
  ~HttpsServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  int port() const { return port_; }
  // "https://localhost:<port><path>"
  std::string address(const std::string& path) const {
    return "https://localhost:" + std::to_string(port_) + path;
  }

  void route(const std::string& path, Json spec) {
    routes_[path] = std::move(spec);
    write_file(folder_ / "routes.tmp", to_json_text(routes_));
    std::filesystem::rename(folder_ / "routes.tmp", folder_ / "routes.json");
  }
  // A body served from a file, with an announced length unless `mode` says otherwise.
  void serve_file(const std::string& path, const std::string& file, Json extra = Json::object()) {
    extra["body_file"] = file;
    route(path, std::move(extra));
  }
  void serve_text(const std::string& path, const std::string& text, Json extra = Json::object()) {
    const std::string file = folder_ / ("body" + std::to_string(bodies_++));
    write_file(file, text);
    serve_file(path, file, std::move(extra));
  }

  std::vector<std::string> requests() const {
    std::vector<std::string> lines;
    std::istringstream log(read_file(folder_ / "requests.log"));
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }

  const ScratchFolder& folder() const { return folder_; }

 private:
  ScratchFolder folder_;
  Json routes_ = Json::object();
  int bodies_ = 0;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace orvane::desktop_updates::testing
