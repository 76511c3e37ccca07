#pragma once
// What the command line asks of the program. The program's own options are
// taken first; everything else goes, in order, to the toolkit (GTK's
// --display and the like), and what the toolkit does not take either is
// refused, wherever it stands: --help and --version are answered only for
// a line that holds nothing else unknown. Nothing here touches a file or a
// display, so these answers are the same with or without a running
// instance.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/update_test_arguments.h"
#include "config/app_config.h"
#include "shell/desktop.h"
#include "support/result.h"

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
};

// For the run ahead the toolkit acts on its options as it reads them
// (shell::take_toolkit_options: GTK loads the modules named); for a line
// that is only answered it just finds which arguments are its own
// (shell::toolkit_options_left).
enum class ToolkitReading { kForRun, kForAnswer };

// The toolkit's reading of its own options: what it did not take, in
// order, or why it could not read one of its own options.
using ToolkitOptions =
    std::function<Result<std::vector<std::string>>(const std::vector<std::string>&, ToolkitReading)>;

// The exit code of a refused command line.
inline constexpr int kRefusedExitCode = 2;

// Reads the whole line. The first of --help and --version asks for its
// answer; the toolkit is given the arguments the program did not take,
// and is not called when the program's own options refuse the line.
CommandLine read_command_line(std::span<const std::string_view> arguments, Build build,
                              const ToolkitOptions& toolkit);

// The refusal of an argument that neither the program nor the toolkit took.
std::string refusal_of_leftover(std::string_view argument);
// The refusal when the toolkit could not read one of its own options.
std::string refusal_of_toolkit_option(std::string_view why);

std::string usage_text();
std::string version_text(const config::Identity& identity);

}  // namespace orvane::app
