#pragma once
// What the command line asks of the program. The program's own options are
// taken here; everything else is left, in order, for the toolkit (GTK's
// --display and the like), and what the toolkit does not take either is
// refused by refusal_of_leftover. Nothing here touches a file or a display,
// so these answers are the same with or without a running instance.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/update_test_arguments.h"
#include "config/app_config.h"
#include "shell/desktop.h"

namespace orvane::app {

// The test build also takes --automation, the benchmarks' options and the
// updater's test arguments; the shipped program refuses --automation by
// name and the others as unknown options.
enum class Build { kShipped, kTest };

struct CommandLine {
  enum class Ask { kRun, kHelp, kVersion, kRefuse };
  Ask ask = Ask::kRun;
  std::string refusal;  // kRefuse: one line, ending in a newline
  shell::LaunchOptions launch;
  UpdateTestArguments update_test;
  std::vector<std::string> for_toolkit;
};

// The exit code of a refused command line.
inline constexpr int kRefusedExitCode = 2;

// --help or --version anywhere is answered whatever else the line holds;
// the first of the two wins.
CommandLine read_command_line(std::span<const std::string_view> arguments, Build build);

// The refusal of an argument that neither the program nor the toolkit took.
std::string refusal_of_leftover(std::string_view argument);
// The refusal when the toolkit could not read one of its own options.
std::string refusal_of_toolkit_option(std::string_view why);

std::string usage_text();
std::string version_text(const config::Identity& identity);

}  // namespace orvane::app
