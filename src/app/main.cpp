// Orvane's process entry: the command line is answered before anything
// else, so --help, --version and a refused option never need a display,
// a running instance or a file of the program. GTK's options are read
// for every answer too, so that what neither takes is refused even beside
// --help; for an answer they are only recognised.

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

// GTK's reading of its own options: acted on only for the run ahead.
orvane::app::ToolkitOptions gtk_options(const orvane::config::Identity& identity) {
  using orvane::app::ToolkitReading;
  return [&identity](const std::vector<std::string>& arguments, ToolkitReading reading) {
    return reading == ToolkitReading::kForRun ? orvane::shell::take_toolkit_options(identity, arguments)
                                              : orvane::shell::toolkit_options_left(arguments);
  };
}

}  // namespace

int main(int argc, char** argv) {
  using orvane::app::CommandLine;
  // Before GTK reads its options, which may start threads.
  (void)orvane::keep_freed_heap_for_reuse();  // refused, the heap is only slower
  const orvane::config::Identity identity = orvane::config::program_identity();
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const CommandLine command_line = orvane::app::read_command_line(arguments, kBuild, gtk_options(identity));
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
  return orvane::app::run(command_line.launch, &command_line.update_test);
}
