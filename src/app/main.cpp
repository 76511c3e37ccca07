// Orvane's process entry: the command line is answered before anything
// else, so --help, --version and a refused option never need a display,
// a running instance or a file of the program.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/run.h"
#include "support/heap_reuse.h"

namespace {

#ifdef ORVANE_TEST_BUILD
constexpr orvane::app::Build kBuild = orvane::app::Build::kTest;
#else
constexpr orvane::app::Build kBuild = orvane::app::Build::kShipped;
#endif

// An answer that did not reach standard output (a closed pipe, a full
// disk) is not a success.
int answer(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int refuse(const std::string& line) {
  std::fputs(line.c_str(), stderr);
  return orvane::app::kRefusedExitCode;
}

}  // namespace

int main(int argc, char** argv) {
  using orvane::app::CommandLine;
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const CommandLine command_line = orvane::app::read_command_line(arguments, kBuild);
  const orvane::config::Identity identity = orvane::config::program_identity();
  switch (command_line.ask) {
    case CommandLine::Ask::kHelp:
      return answer(orvane::app::usage_text());
    case CommandLine::Ask::kVersion:
      return answer(orvane::app::version_text(identity));
    case CommandLine::Ask::kRefuse:
      return refuse(command_line.refusal);
    case CommandLine::Ask::kRun:
      break;
  }
  // Before GTK starts, which may start threads.
  (void)orvane::keep_freed_heap_for_reuse();  // refused, the heap is only slower
  auto left = orvane::shell::take_toolkit_options(identity, command_line.for_toolkit);
  if (!left) return refuse(orvane::app::refusal_of_toolkit_option(left.error()));
  if (!left->empty()) return refuse(orvane::app::refusal_of_leftover(left->front()));
  return orvane::app::run(command_line.launch, &command_line.update_test);
}
