#pragma once
// The crash writer as a child process of the suite: started with its report
// pipe on a file descriptor, read line by line, killed with SIGKILL and
// reaped.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "crash_protocol.h"

extern char** environ;

namespace orvane::logging::testing {

class CrashChild {
 public:
  // The writer's file descriptor for its reports.
  static constexpr int kReportFd = 3;

  explicit CrashChild(const std::vector<std::string>& arguments) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    std::vector<std::string> words = {CRASH_WRITER_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], kReportFd);
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    reports_ = ends[0];
  }
  CrashChild(const CrashChild&) = delete;
  CrashChild& operator=(const CrashChild&) = delete;
  ~CrashChild() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      reap();
    }
    if (reports_ >= 0) ::close(reports_);
  }

  bool started() const { return pid_ > 0 && reports_ >= 0; }

  // The next whole report line; none once the writer has gone (and every
  // line it wrote was read) or when nothing came for `patience`, which only
  // guards against a hang.
  std::optional<StepReport> next(std::chrono::milliseconds patience = std::chrono::minutes(5)) {
    for (;;) {
      if (auto line = take_line()) {
        if (auto report = parse_report_line(*line)) return report;
        StepReport unreadable;
        unreadable.op = "unreadable: " + *line;
        return unreadable;
      }
      if (ended_) return std::nullopt;
      pollfd watch{reports_, POLLIN, 0};
      const int ready = ::poll(&watch, 1, static_cast<int>(patience.count()));
      if (ready == 0) return std::nullopt;
      if (ready < 0) continue;
      char chunk[4096];
      const ssize_t got = ::read(reports_, chunk, sizeof chunk);
      if (got <= 0) ended_ = got == 0;
      else buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }

  // Whether the writer's pipe is at its end.
  bool ended() const { return ended_ && buffer_.find('\n') == std::string::npos; }

  void kill() {
    if (pid_ > 0 && !status_) ::kill(pid_, SIGKILL);
  }

  // The wait status, once the writer has ended.
  int reap() {
    if (!status_) {
      int status = 0;
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      status_ = status;
    }
    return *status_;
  }

 private:
  std::optional<std::string> take_line() {
    const auto end = buffer_.find('\n');
    if (end == std::string::npos) return std::nullopt;
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    return line;
  }

  pid_t pid_ = -1;
  int reports_ = -1;
  std::string buffer_;
  bool ended_ = false;
  std::optional<int> status_;
};

}  // namespace orvane::logging::testing
